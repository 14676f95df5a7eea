// The clip sorter over one fixed set of six clips, A to F in that order, in
// which every key has a missing value (B answers no companion interface,
// has no recording date and no presets; F's dates are no calendar dates)
// and ties (A equals C, D equals F under most keys), so that each mode's
// order shows the comparison kind, the direction, the missing-value rule and
// the stability at once.

#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <random>

#include "SortFixtureClips.h"
#include "YolFileBrowser/viewrules/ClipSortRules.h"
#include "YolFileBrowser/viewrules/NaturalTextOrder.h"

namespace {

using platform::ComPtr;

// D is low, A and C are equal and in the middle, E is high; F is D again
// with broken dates; B lacks the value.
std::vector<SortClipSpec> FixedSpecs() {
  SortClipSpec a{.name = L"A",
                 .title = L"Item 10",
                 .path = L"/v/10/a",
                 .duration = 60,
                 .recordDate = Date(2024, 5, 1, 10),
                 .channelMovies = {1, 1},
                 .chapters = 2,
                 .presets = {L"Item 10", L"zzz"},
                 .fileSize = 5LL << 30,
                 .clipType = 0x10001,
                 .tags = {L"Item 10"},
                 .userChapters = 2,
                 .label = kClipLabel3,
                 .specialLabel = kClipSpecialLabelFavourite,
                 .singleThumbnail = L"Item 10",
                 .comment = L"Item 10",
                 .registerDate = Date(2024, 5, 1, 10),
                 .medicalTexts = L"Item 10",
                 .sex = 2,
                 .dateOfBirth = Date(1980, 6, 15)};
  SortClipSpec b{.name = L"B",
                 .title = L"",
                 .path = L"",
                 .channelMovies = {4},
                 .fileSize = -1,
                 .clipType = 0x80010000,
                 .bare = true};
  SortClipSpec c = a;
  c.name = L"C";
  c.title = L"ITEM 010";
  c.path = L"/v/10/c";
  c.channelMovies = {0, 2};
  c.presets = {L"ITEM 010"};
  c.tags = {L"ITEM 010"};
  c.comment = L"ITEM 010";
  c.medicalTexts = L"ITEM 010";
  c.singleThumbnail.reset();
  c.multipleThumbnail = L"ITEM 010";
  SortClipSpec d{.name = L"D",
                 .title = L"item 9",
                 .path = L"/v/9/d",
                 .duration = 1,
                 .recordDate = Date(1900, 1, 1),
                 .chapters = 1,
                 .presets = {L"item 9"},
                 .fileSize = 100,
                 .clipType = 0x10000,
                 .tags = {L"item 9"},
                 .userChapters = 1,
                 .label = kClipLabel5,
                 .specialLabel = 0x1,
                 .singleThumbnail = L"item 9",
                 .comment = L"item 9",
                 .registerDate = Date(1900, 1, 1),
                 .medicalTexts = L"item 9",
                 .sex = 1,
                 .dateOfBirth = Date(1900, 1, 1)};
  SortClipSpec e{.name = L"E",
                 .title = L"item 10 b",
                 .path = L"/v/11/e",
                 .duration = -1,
                 .recordDate = Date(2024, 5, 1, 10, 0, 0, 1),
                 .channelMovies = {1, 1, 1},
                 .chapters = 3,
                 .presets = {L"item 10 b"},
                 .fileSize = 1LL << 40,
                 .clipType = 0x20003,
                 .tags = {L"item 10", L"b"},
                 .userChapters = 3,
                 .label = kClipLabel1,
                 .specialLabel = 0xFFFFFFFF,
                 .singleThumbnail = L"",
                 .multipleThumbnail = L"zzz",
                 .comment = L"item 10 b",
                 .registerDate = Date(2024, 5, 1, 10, 0, 0, 1),
                 .medicalTexts = L"item 10 b",
                 .sex = 3,
                 .dateOfBirth = Date(1990, 6, 1)};
  SortClipSpec f = d;
  f.name = L"F";
  f.path = L"/v/9/f";
  f.recordDate = Date(2024, 13, 1);
  f.registerDate = Date(2023, 2, 30);
  f.dateOfBirth = Date(1980, 6, 0);
  return {a, b, c, d, e, f};
}

struct KeyCase {
  ClipSortKey key;
  const wchar_t* firstDirection;
  const wchar_t* reverseDirection;
};

constexpr const wchar_t* kRising = L"BDFACE";
constexpr const wchar_t* kFalling = L"EACDFB";
constexpr const wchar_t* kDatesRising = L"BFDACE";
constexpr const wchar_t* kDatesFalling = L"EACDBF";

const KeyCase kKeyCases[] = {
    // Equal titles are told apart by their paths, in the same direction.
    {ClipSortKey::Title, kRising, L"ECAFDB"},
    {ClipSortKey::RecDate, kDatesRising, kDatesFalling},
    // -1 seconds is the largest unsigned duration.
    {ClipSortKey::Duration, kRising, kFalling},
    {ClipSortKey::Chapter, kRising, kFalling},
    {ClipSortKey::UserChapter, kRising, kFalling},
    // B has no channel interface: its four files of channel 0 count.
    {ClipSortKey::MovieFileCount, L"DFACEB", L"BEACDF"},
    {ClipSortKey::ColorLabel, kFalling, kRising},
    // Only the favourite bit counts.
    {ClipSortKey::FavoriteLabel, L"ACEBDF", L"BDFACE"},
    {ClipSortKey::Catalog, kRising, kFalling},
    // C's single thumbnail is null, so its multiple one counts; E's is
    // empty and counts as it is.
    {ClipSortKey::Thumbnail, L"BEDFAC", L"ACDFBE"},
    {ClipSortKey::Comment, kRising, kFalling},
    {ClipSortKey::FileSize, kRising, kFalling},
    {ClipSortKey::Path, kRising, L"ECAFDB"},
    {ClipSortKey::RegisterDate, kDatesRising, kDatesFalling},
    {ClipSortKey::ThreeD, L"BDFACE", L"ACEBDF"},
    // B has no channel interface but files in channel 0: one channel.
    {ClipSortKey::MultiChannel, L"DFBACE", L"EACBDF"},
    {ClipSortKey::PatientID, kRising, kFalling},
    {ClipSortKey::PatientNameKana, kRising, kFalling},
    {ClipSortKey::PatientName, kRising, kFalling},
    {ClipSortKey::Sex, kRising, kFalling},
    {ClipSortKey::DateOfBirth, kDatesRising, kDatesFalling},
    {ClipSortKey::Department, kRising, kFalling},
    {ClipSortKey::OrderID, kRising, kFalling},
    {ClipSortKey::DiseaseName, kRising, kFalling},
    {ClipSortKey::SurgicalItem, kRising, kFalling},
    {ClipSortKey::SurgicalSite, kRising, kFalling},
    {ClipSortKey::OperativeProcedure, kRising, kFalling},
    {ClipSortKey::SurgeonName1, kRising, kFalling},
    {ClipSortKey::SurgeonName2, kRising, kFalling},
    {ClipSortKey::SurgeonName3, kRising, kFalling},
    {ClipSortKey::SurgeonName4, kRising, kFalling},
    {ClipSortKey::SurgeonName5, kRising, kFalling},
    {ClipSortKey::Anesthesiologist1, kRising, kFalling},
    {ClipSortKey::Anesthesiologist2, kRising, kFalling},
    {ClipSortKey::Anesthesiologist3, kRising, kFalling},
    {ClipSortKey::Anesthesiologist4, kRising, kFalling},
    {ClipSortKey::Anesthesiologist5, kRising, kFalling},
    {ClipSortKey::OperationRoom, kRising, kFalling},
    {ClipSortKey::Remark1, kRising, kFalling},
    {ClipSortKey::Remark2, kRising, kFalling},
    {ClipSortKey::Remark3, kRising, kFalling},
    {ClipSortKey::Remark4, kRising, kFalling},
    {ClipSortKey::Remark5, kRising, kFalling},
    // B's type is negative as a signed number.
    {ClipSortKey::ClipType, kRising, kFalling},
    // E's tags join to "item 10, b".
    {ClipSortKey::TagText, kRising, kFalling},
    // The youngest first: the date of birth falling, no date last.
    {ClipSortKey::Age, kDatesFalling, kDatesRising},
};
static_assert(std::size(kKeyCases) == kClipSortKeyCount);

class ClipSorterTest : public testing::Test {
 protected:
  ClipSorterTest() {
    for (const SortClipSpec& spec : specs_) made_.push_back(MakeSortClip(spec));
  }
  std::wstring Sorted(ClipSortMode mode, ClipList clips) {
    EXPECT_EQ(SortClipList(clips, mode), S_OK) << "mode " << mode;
    return NamesOf(clips, specs_, made_);
  }
  std::wstring Names(const ClipList& clips) const { return NamesOf(clips, specs_, made_); }

  std::vector<SortClipSpec> specs_ = FixedSpecs();
  ClipList made_;
};

TEST_F(ClipSorterTest, EveryModeOrdersTheFixedClips) {
  for (std::size_t key = 0; key < std::size(kKeyCases); ++key) {
    const KeyCase& c = kKeyCases[key];
    ASSERT_EQ(static_cast<std::size_t>(c.key), key);
    const ClipSortMode first = MakeClipSortMode(c.key, false);
    EXPECT_EQ(Sorted(first, made_), c.firstDirection) << "mode " << first;
    EXPECT_EQ(Sorted(first + 1, made_), c.reverseDirection) << "mode " << first + 1;
  }
}

TEST_F(ClipSorterTest, SortingAgainKeepsTheOrderAndTiesFollowThePreviousOrder) {
  for (ClipSortMode mode = 0; mode < kClipSortModeCount; ++mode) {
    ClipList clips = made_;
    ASSERT_EQ(SortClipList(clips, mode), S_OK);
    const std::wstring once = Names(clips);
    EXPECT_EQ(Sorted(mode, clips), once) << "mode " << mode;
  }
  // From the reverse order, C comes before its equal A and F before D.
  const ClipList reversed(made_.rbegin(), made_.rend());
  EXPECT_EQ(Sorted(MakeClipSortMode(ClipSortKey::Duration, false), reversed), L"BFDCAE");
  EXPECT_EQ(Sorted(MakeClipSortMode(ClipSortKey::Duration, true), reversed), L"ECAFDB");
}

TEST_F(ClipSorterTest, ModesOutsideTheRangeFailAndReorderNothing) {
  for (const ClipSortMode mode : {-1, 92, 93, INT_MIN, INT_MAX}) {
    ClipList clips(made_.rbegin(), made_.rend());
    EXPECT_EQ(SortClipList(clips, mode), E_FAIL) << "mode " << mode;
    EXPECT_EQ(Names(clips), L"FEDCBA") << "mode " << mode;
  }
}

TEST_F(ClipSorterTest, ShortListsAndNullClips) {
  ClipList empty;
  EXPECT_EQ(SortClipList(empty, 0), S_OK);
  EXPECT_TRUE(empty.empty());
  ClipList one{made_[0]};
  EXPECT_EQ(SortClipList(one, 1), S_OK);
  EXPECT_EQ(Names(one), L"A");
  ClipList withNull{made_[4], nullptr, made_[0]};
  EXPECT_EQ(SortClipList(withNull, 0), E_POINTER);
  EXPECT_EQ(withNull[0], made_[4]);
  EXPECT_EQ(withNull[1], nullptr);
}

TEST_F(ClipSorterTest, TagsJoinInStoredOrder) {
  std::vector<SortClipSpec> specs{{.name = L"X", .tags = {L"b", L"a"}},
                                  {.name = L"Y", .tags = {L"a", L"b"}},
                                  {.name = L"Z", .tags = {L"b, a"}},
                                  {.name = L"W", .tags = {L"b"}}};
  ClipList made;
  for (const auto& spec : specs) made.push_back(MakeSortClip(spec));
  ClipList clips = made;
  ASSERT_EQ(SortClipList(clips, MakeClipSortMode(ClipSortKey::TagText, false)), S_OK);
  // X sorts as "b, a": after "a, b" and "b", equal to the single tag "b, a".
  EXPECT_EQ(NamesOf(clips, specs, made), L"YWXZ");
}

// The sorter reads each value once; comparing freshly read values in a
// stable merge sort of a linked list, the plain way, must give the same
// order for every mode and every starting order.
class PlainComparator {
 public:
  PlainComparator(ClipSortMode mode) : rule_(ClipSortRuleOf(static_cast<ClipSortKey>(mode / 2))) {
    falling_ = (mode % 2 == 1) != rule_.firstFalling;
  }
  bool operator()(const ComPtr<IYolClipInfo>& a, const ComPtr<IYolClipInfo>& b) const {
    ClipSortValue x;
    ClipSortValue y;
    rule_.read(*a, x);
    rule_.read(*b, y);
    int order = 0;
    if (rule_.comparison == ClipSortComparison::Number) {
      order = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
    } else {
      order = CompareNaturalText(x.text, y.text);
      if (order == 0) order = CompareNaturalText(x.tieText, y.tieText);
    }
    return falling_ ? order > 0 : order < 0;
  }

 private:
  const ClipSortRule& rule_;
  bool falling_;
};

ClipList PlainSort(const ClipList& clips, ClipSortMode mode) {
  std::list<ComPtr<IYolClipInfo>> linked(clips.begin(), clips.end());
  linked.sort(PlainComparator(mode));
  return ClipList(linked.begin(), linked.end());
}

// Specs with every field drawn from texts and values that tie, miss or
// break, so that each key sees equal, missing and unordered values.
std::vector<SortClipSpec> RandomSpecs(std::mt19937& random, int count) {
  const wchar_t* const texts[] = {L"", L"a", L"A", L"a2", L"a10", L"a010", L"b", L"B 1", L"_x", L"Ä", L"ä9", L"日本"};
  auto pick = [&](auto& options) { return options[random() % std::size(options)]; };
  std::vector<SortClipSpec> specs;
  for (int i = 0; i < count; ++i) {
    SortClipSpec spec{.name = L"r"};
    spec.title = pick(texts);
    spec.path = pick(texts);
    spec.duration = static_cast<LONG>(random() % 4) - 1;
    if (random() % 3)
      spec.recordDate = Date(static_cast<WORD>(1899 + random() % 3), static_cast<WORD>(random() % 14),
                             static_cast<WORD>(random() % 32));
    spec.presets = {pick(texts)};
    spec.tags = {pick(texts), pick(texts)};
    spec.fileSize = static_cast<LONGLONG>(random() % 3) - 1;
    spec.clipType = random() % 2 ? 0x80000001 : 0x10000;
    spec.bare = random() % 5 == 0;
    spec.label = random() % 2 ? kClipLabel2 : 0;
    spec.comment = pick(texts);
    if (random() % 2) spec.medicalTexts = pick(texts);
    spec.sex = static_cast<LONG>(random() % 4);
    if (random() % 2) spec.dateOfBirth = Date(1950, static_cast<WORD>(random() % 13), 1);
    specs.push_back(spec);
  }
  return specs;
}

TEST_F(ClipSorterTest, OrderEqualsThePlainComparatorsOverRandomClips) {
  std::mt19937 random(20240501);
  std::vector<SortClipSpec> specs = FixedSpecs();
  for (const SortClipSpec& spec : RandomSpecs(random, 40)) specs.push_back(spec);
  ClipList clips;
  for (const auto& spec : specs) clips.push_back(MakeSortClip(spec));
  for (int round = 0; round < 3; ++round) {
    std::shuffle(clips.begin(), clips.end(), random);
    for (ClipSortMode mode = 0; mode < kClipSortModeCount; ++mode) {
      ClipList sorted = clips;
      ASSERT_EQ(SortClipList(sorted, mode), S_OK);
      EXPECT_TRUE(sorted == PlainSort(clips, mode)) << "mode " << mode << " round " << round;
    }
  }
}

// Number keys order by every byte of a 64-bit value: sizes at both ends of
// the range, either side of 0 and of a byte's edge, each several times, in
// both directions as the plain comparison orders them.
TEST_F(ClipSorterTest, FileSizesAcrossTheWholeRangeSortAsThePlainComparatorsDo) {
  const LONGLONG sizes[] = {
      LLONG_MAX,     LLONG_MIN,      -1, 0, 1, 255, 256, -256, -257, 1LL << 40, -(1LL << 40), (1LL << 40) + 1,
      LLONG_MIN + 1, LLONG_MAX - 255};
  std::mt19937 random(20261220);
  ClipList clips;
  for (int i = 0; i < 60; ++i)
    clips.push_back(MakeSortClip({.name = L"s", .fileSize = sizes[random() % std::size(sizes)]}));
  for (const bool reverse : {false, true}) {
    const ClipSortMode mode = MakeClipSortMode(ClipSortKey::FileSize, reverse);
    ClipList sorted = clips;
    ASSERT_EQ(SortClipList(sorted, mode), S_OK);
    EXPECT_TRUE(sorted == PlainSort(clips, mode)) << "mode " << mode;
  }
  // Sizes that share every byte but the lowest, and one size alone.
  ClipList near;
  for (const LONGLONG size :
       {LONGLONG{7} << 32 | 3, LONGLONG{7} << 32 | 1, LONGLONG{7} << 32 | 2, LONGLONG{7} << 32 | 1})
    near.push_back(MakeSortClip({.name = L"n", .fileSize = size}));
  ClipList sorted = near;
  ASSERT_EQ(SortClipList(sorted, MakeClipSortMode(ClipSortKey::FileSize, false)), S_OK);
  EXPECT_TRUE(sorted == (ClipList{near[1], near[3], near[2], near[0]}));
}

// Above 999 clips the values are read in runs on several threads; a count
// that no run count divides puts clips on every side of a run's edge.
TEST_F(ClipSorterTest, ListsReadOnSeveralThreadsSortAsThePlainComparatorsDo) {
  std::mt19937 random(20261219);
  ClipList clips;
  for (const auto& spec : RandomSpecs(random, 1201)) clips.push_back(MakeSortClip(spec));
  for (const ClipSortKey key : {ClipSortKey::Title, ClipSortKey::RecDate, ClipSortKey::TagText, ClipSortKey::Age}) {
    for (const bool reverse : {false, true}) {
      const ClipSortMode mode = MakeClipSortMode(key, reverse);
      ClipList sorted = clips;
      ASSERT_EQ(SortClipList(sorted, mode), S_OK);
      EXPECT_TRUE(sorted == PlainSort(clips, mode)) << "mode " << mode;
    }
  }
}

}  // namespace
