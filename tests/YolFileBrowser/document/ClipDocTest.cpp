/*
 * Exercises CClipDoc without a window: sorting and calendar grouping, holidays, selection,
 * permissions and tooltip text. The fixture builds player settings, then browser settings that
 * refer to them, and MakeDoc joins these with a fake column table and a temporary holiday folder.
 * Clips are doubles numbered by check sum in input order, so a test can tell which clip ended up
 * at which index. Tests write members such as calendarGrouping and selection directly; the
 * grouping is set before SetClipList or Sort, because those calls build the group tables.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "ClipDoubles.h"
#include "SettingsFixture.h"
#include "YolFileBrowser/document/CClipDoc.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"

namespace {

using platform::ComPtr;
using Table = std::vector<INT>;

// Every column shown unless hidden; label captions "<id> :  ".
class FakeColumnTable final : public platform::ComObject<IYolColumnTable> {
 public:
  // Ids put in here are reported as invalid columns; a test fills the set before it asks for text.
  std::set<INT> hidden;
  BOOL IsColumnValid(INT id) noexcept override { return !hidden.contains(id); }
  HRESULT GetCaption(INT id, std::wstring* text) noexcept override { return Caption(id, L"", text); }
  HRESULT GetGroupCaption(INT id, std::wstring* text) noexcept override { return Caption(id, L"", text); }
  HRESULT GetLabelCaption(INT id, std::wstring* text) noexcept override { return Caption(id, L" :  ", text); }
  HRESULT GetAscendingCaption(INT id, std::wstring* text) noexcept override { return Caption(id, L"+", text); }
  HRESULT GetDescendingCaption(INT id, std::wstring* text) noexcept override { return Caption(id, L"-", text); }

 private:
  // Column 2 gets "2 :  " as its label and "2+" as its ascending caption, so expected texts can
  // name columns by id alone.
  static HRESULT Caption(INT id, const wchar_t* suffix, std::wstring* text) {
    *text = std::to_wstring(id) + suffix;
    return S_OK;
  }
};

class ClipDocTest : public SettingsFixture {
 protected:
  ClipDocTest() {
    // Comes before the browser settings because their constructor is handed this pointer.
    player_ = ComPtr<CPlayerSetting>(new CPlayerSetting(log_.Get(), product_.Get()));
    EXPECT_EQ(player_->Load(SourceOf(OneMonitor())), S_OK);
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), player_.Get(), SourceOf(OneMonitor()));
    settings_->Load();
  }

  std::unique_ptr<CClipDoc> MakeDoc() {
    auto doc = std::make_unique<CClipDoc>(log_.Get(), product_.Get(), settings_, columns_.Get(), holidays_.Path());
    // Fixes the current date so that ages do not depend on the day of the run. A birth date of 20
    // May 1980 gives 43 here, as the birthday of 2024 is still to come.
    doc->today = [] { return Date(2024, 1, 1); };
    return doc;
  }

  // A clip per date, check sums 1, 2, ... in the given order; nullopt is undated.
  static std::shared_ptr<ClipList> ClipsDated(const std::vector<std::optional<SYSTEMTIME>>& dates) {
    auto list = std::make_shared<ClipList>();
    LONG checkSum = 0;
    for (const auto& date : dates) {
      ClipDoubleSpec spec;
      spec.checkSum = ++checkSum;
      spec.record.title = L"clip " + std::to_wstring(checkSum);
      spec.rawRecordDate = date;
      list->push_back(MakeClipDouble(spec));
    }
    return list;
  }

  // Clips with the given caps and types, check sums 1, 2, ...
  static std::shared_ptr<ClipList> ClipsWith(const std::vector<std::pair<DWORD, DWORD>>& capsAndTypes) {
    auto list = std::make_shared<ClipList>();
    LONG checkSum = 0;
    for (const auto& [caps, type] : capsAndTypes) {
      ClipDoubleSpec spec;
      spec.checkSum = ++checkSum;
      spec.caps = caps;
      spec.record.clipType = type;
      list->push_back(MakeClipDouble(spec));
    }
    return list;
  }

  // -1 for a null entry.
  static std::vector<LONG> CheckSums(const ClipList& clips) {
    std::vector<LONG> sums;
    for (const auto& clip : clips) sums.push_back(clip ? clip->GetCheckSum() : -1);
    return sums;
  }

  // A null table reads as {99999}, so a missing table fails the comparison with an expected empty
  // one and is never dereferenced.
  static Table Of(const std::shared_ptr<std::vector<INT>>& table) { return table ? *table : Table{99999}; }

  TemporaryFolder holidays_;
  ComPtr<CPlayerSetting> player_;
  std::shared_ptr<CBrowserSetting> settings_;
  ComPtr<FakeColumnTable> columns_{new FakeColumnTable()};
};

// ---- Calendar groups ----

struct GroupCase {
  const char* name;
  INT grouping;
  std::vector<std::optional<SYSTEMTIME>> dates;
  // Counts are clips per group, and first indexes are where each group starts, closed by an end
  // entry. The month tables keep months without clips and the filled ones drop them: counts {2, 0,
  // 0, 1} start at {0, 2, 2, 2, 3}, while filled counts {2, 1} start at {0, 2, 3}. Undated clips
  // are left out of the month tables but form the first day group. An empty list has the month end
  // entry 0 but an empty table of day starts.
  Table monthCounts, monthFirst, filledCounts, filledFirst, dayCounts, dayFirst;
  // Position of the first clip with a valid date after sorting. Undated clips come first in the
  // ascending cases, so two of them give 2; an empty list gives 0.
  INT firstDated;
};

class CalendarGroups : public ClipDocTest, public testing::WithParamInterface<GroupCase> {};

// Grouping orders the clips by date although sortMode stays 0, which without grouping sorts by
// title. The mode alone therefore does not tell the present order.
TEST_P(CalendarGroups, Tables) {
  const GroupCase& c = GetParam();
  auto doc = MakeDoc();
  doc->calendarGrouping = c.grouping;
  doc->SetClipList(ClipsDated(c.dates));
  EXPECT_EQ(doc->sortMode, 0) << "the asked mode is kept";
  EXPECT_EQ(Of(doc->monthCounts), c.monthCounts);
  EXPECT_EQ(Of(doc->monthFirstIndexes), c.monthFirst);
  EXPECT_EQ(Of(doc->filledMonthCounts), c.filledCounts);
  EXPECT_EQ(Of(doc->filledMonthFirstIndexes), c.filledFirst);
  EXPECT_EQ(Of(doc->dayCounts), c.dayCounts);
  EXPECT_EQ(Of(doc->dayFirstIndexes), c.dayFirst);
  EXPECT_EQ(doc->firstDatedIndex, c.firstDated);
}

const std::optional<SYSTEMTIME> kUndated = std::nullopt;

// Grouping 1 sorts by ascending date and 2 by descending date. In AcrossTheYear, November 2023 to
// January 2024 spans three months, and the empty December is the 0 in {1, 0, 1}. The first of
// January 1601 is the zero point of FILETIME but still has to count as dated, so the first dated
// index stays 0. In SameDayDifferentTimes the two clips of 5 May share one day group whatever
// their hour, giving day counts {2, 1}.
INSTANTIATE_TEST_SUITE_P(
    Lists, CalendarGroups,
    testing::Values(
        GroupCase{"Empty", 1, {}, {}, {0}, {}, {0}, {}, {}, 0},
        GroupCase{"GapAscending",
                  1,
                  {Date(2024, 4, 2), Date(2024, 1, 20), Date(2024, 1, 5)},
                  {2, 0, 0, 1},
                  {0, 2, 2, 2, 3},
                  {2, 1},
                  {0, 2, 3},
                  {1, 1, 1},
                  {0, 1, 2, 3},
                  0},
        GroupCase{"GapDescending",
                  2,
                  {Date(2024, 1, 5), Date(2024, 4, 2), Date(2024, 1, 20)},
                  {1, 0, 0, 2},
                  {0, 1, 1, 1, 3},
                  {1, 2},
                  {0, 1, 3},
                  {1, 1, 1},
                  {0, 1, 2, 3},
                  0},
        GroupCase{"AcrossTheYear",
                  1,
                  {Date(2024, 1, 3), Date(2023, 11, 30)},
                  {1, 0, 1},
                  {0, 1, 1, 2},
                  {1, 1},
                  {0, 1, 2},
                  {1, 1},
                  {0, 1, 2},
                  0},
        GroupCase{
            "UndatedFirst", 1, {kUndated, Date(2024, 3, 1), kUndated}, {1}, {2, 3}, {1}, {2, 3}, {2, 1}, {0, 2, 3}, 2},
        // An invalid date sorts and groups as undated.
        GroupCase{"InvalidDatesAreUndated",
                  1,
                  {Date(2024, 13, 1), Date(2024, 2, 30), Date(2024, 3, 1)},
                  {1},
                  {2, 3},
                  {1},
                  {2, 3},
                  {2, 1},
                  {0, 2, 3},
                  2},
        GroupCase{"YearSixteenHundredOne",
                  1,
                  {Date(1601, 1, 1), Date(1601, 3, 9, 23, 59, 59)},
                  {1, 0, 1},
                  {0, 1, 1, 2},
                  {1, 1},
                  {0, 1, 2},
                  {1, 1},
                  {0, 1, 2},
                  0},
        GroupCase{"SameDayDifferentTimes",
                  2,
                  {Date(2024, 5, 5, 8), Date(2024, 5, 5, 20), Date(2024, 5, 4)},
                  {3},
                  {0, 3},
                  {3},
                  {0, 3},
                  {2, 1},
                  {0, 2, 3},
                  0}),
    [](const testing::TestParamInfo<GroupCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ClipDocTest, UngroupedSortDropsTheGroupTables) {
  auto doc = MakeDoc();
  doc->calendarGrouping = 1;
  doc->SetClipList(ClipsDated({Date(2024, 1, 1)}));
  // Proves that the tables existed, so that their absence below is the work of Sort.
  ASSERT_TRUE(doc->monthCounts);
  doc->calendarGrouping = 0;
  // The sort has to reset all six tables together; one left behind would hold start indexes for
  // groups that are no longer in use.
  doc->Sort(MakeClipSortMode(ClipSortKey::RecDate, true));
  EXPECT_FALSE(doc->monthCounts || doc->monthFirstIndexes || doc->filledMonthCounts || doc->filledMonthFirstIndexes ||
               doc->dayCounts || doc->dayFirstIndexes);
}

// A clip whose date changed after it was sorted (the sorter reads each date
// once) would leave a month walk without its target: stand that in with a
// clip that answers a different date on every call.
class ShiftingDateClip final : public platform::ComObject<IYolClipInfo> {
 public:
  explicit ShiftingDateClip(ComPtr<IYolClipInfo> inner) : inner_(std::move(inner)) {}
  LPCWSTR GetImporterName() noexcept override { return L""; }
  const GUID* GetImporterGuid() noexcept override { return inner_->GetImporterGuid(); }
  void* GetOwner() noexcept override { return nullptr; }
  ULONG GetPresetCount() noexcept override { return 0; }
  LPCWSTR GetPresetName(ULONG) noexcept override { return nullptr; }
  const GUID* GetPresetGuid(ULONG index) noexcept override { return inner_->GetPresetGuid(index); }
  LONG GetCheckSum() noexcept override { return 7; }
  LPCWSTR GetProjectPath() noexcept override { return L""; }
  LPCWSTR GetTitle() noexcept override { return L""; }
  // The first call gives 2030 and later calls give 2000. The clip is therefore sorted behind one
  // of January 2024, yet reads as lying before it when the groups are built.
  HRESULT GetRecordDate(SYSTEMTIME* date) noexcept override {
    *date = calls_++ == 0 ? Date(2030, 1, 1) : Date(2000, 1, 1);
    return S_OK;
  }
  LONG GetDuration() noexcept override { return 0; }
  LONG GetMovieFileCount() noexcept override { return 0; }
  LPCWSTR GetMovieFilePath(ULONG) noexcept override { return nullptr; }
  ULONG GetChapterCount() noexcept override { return 0; }
  LONG GetChapter(ULONG, LPCWSTR*) noexcept override { return -1; }
  HRESULT Reserved() noexcept override { return E_NOTIMPL; }
  DWORD GetClipCaps() noexcept override { return 0; }
  LONGLONG GetFileSize() noexcept override { return 0; }
  DWORD GetClipType() noexcept override { return 0; }

 private:
  // Supplies the two GUID getters; the other methods answer with constants or, for the date, from
  // calls_.
  ComPtr<IYolClipInfo> inner_;
  int calls_ = 0;
};

TEST_F(ClipDocTest, AMonthBehindTheWalkEndsItsGroupWithoutStepping) {
  auto doc = MakeDoc();
  doc->calendarGrouping = 1;
  auto list = ClipsDated({Date(2024, 1, 1)});
  list->push_back(ComPtr<IYolClipInfo>(new ShiftingDateClip(list->front())));
  doc->SetClipList(list);
  ASSERT_TRUE(doc->monthCounts);
  // Stepping forward month by month from January 2024 never reaches January 2000, so a walk that
  // waits for an exact match would add months without end. The bound of 3 catches that, and the
  // filled count of 2 shows that the shifted clip still forms a group.
  EXPECT_LE(doc->monthCounts->size(), 3U);
  EXPECT_EQ(doc->filledMonthCounts->size(), 2U);
}

// ---- Holidays ----

void WriteFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// Builds one all-day event. An empty rule leaves the RRULE line out altogether, and lines end in
// CRLF as iCalendar requires.
std::string Event(const std::string& start, const std::string& rule = "") {
  return "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:" + start + "\r\n" + (rule.empty() ? "" : "RRULE:" + rule + "\r\n") +
         "END:VEVENT\r\n";
}

std::string Calendar(const std::string& events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n";
}

TEST_F(ClipDocTest, HolidaysOfEveryCalendarOverTheMonthsShown) {
  WriteFile(holidays_.Path() / "a.ics",
            Calendar(Event("20240101") + Event("20000110", "FREQ=YEARLY;BYMONTH=1;BYDAY=2MO")));
  // Covers an upper-case extension and a name outside ASCII; its date, 14 February, is expected in
  // the result.
  WriteFile(holidays_.Path() / "\u795d\u65e5.ICS", Calendar(Event("20240214")));
  // 1 March lies within the months shown, so its absence from the result proves that the extension
  // is what excludes this file.
  WriteFile(holidays_.Path() / "c.txt", Calendar(Event("20240301")));
  // A folder whose name looks like a calendar must neither be read as one nor stop the scan.
  std::filesystem::create_directory(holidays_.Path() / "d.ics");
  // A name that is not UTF-8 cannot be told to the parser; it only must not
  // keep the others from being read.
  WriteFile(holidays_.Path() / "e\xff.ics", Calendar(Event("20240305")));
  auto doc = MakeDoc();
  const auto before = doc->holidayDates;
  doc->calendarGrouping = 1;
  doc->SetClipList(ClipsDated({}));
  EXPECT_EQ(doc->holidayDates, before) << "an empty list keeps the last holidays";

  doc->SetClipList(ClipsDated({Date(2024, 1, 10), Date(2024, 3, 2)}));
  // The second Monday of January, expanded over the three months shown from January 2024.
  EXPECT_EQ(*doc->holidayDates, (Table{20240101, 20240108, 20240214}));
}

// ---- Selection ----

TEST_F(ClipDocTest, SelectionFollowsItsClipsAcrossAReSortAndANewList) {
  auto doc = MakeDoc();
  doc->calendarGrouping = 1;
  doc->SetClipList(ClipsDated({Date(2024, 1, 1), Date(2024, 1, 2), Date(2024, 1, 3), Date(2024, 1, 4)}));
  // With ascending dates the indexes 0 and 2 are clips 1 and 3, the anchor is clip 3 and the focus
  // is clip 4.
  doc->selection = {0, 2};
  doc->anchorIndex = 2;
  doc->focusIndex = 3;
  // The selection is saved as check sums because an index stops naming the same clip once the
  // order changes.
  const CClipDoc::SavedSelection saved = doc->SaveSelection();
  EXPECT_EQ(saved.checkSums, (std::unordered_set<LONG>{1, 3}));

  doc->calendarGrouping = 2;
  doc->Sort(0);
  // Descending order is 4, 3, 2, 1. Clips 1 and 3 are now at indexes 3 and 1, the anchor follows
  // clip 3 to index 1 and the focus follows clip 4 to index 0.
  doc->RestoreSelection(saved);
  EXPECT_EQ(doc->selection, (std::set<INT>{1, 3}));
  EXPECT_EQ(doc->anchorIndex, 1);
  EXPECT_EQ(doc->focusIndex, 0);

  // A new list without clip 3 and with clip 4 twice, sorted by title to
  // 4, 4, 1: the last match wins.
  auto list = ClipsDated({Date(2024, 1, 1), Date(2024, 1, 4), Date(2024, 1, 4)});
  (*list)[1] = MakeClipDouble({.record = {}, .checkSum = 4});
  (*list)[2] = MakeClipDouble({.record = {}, .checkSum = 4});
  // Has to be taken before SetClipList, which empties the selection and puts the anchor back to 0.
  const CClipDoc::SavedSelection again = doc->SaveSelection();
  doc->calendarGrouping = 0;
  doc->SetClipList(list);
  EXPECT_TRUE(doc->selection.empty());
  EXPECT_EQ(doc->anchorIndex, 0);
  // Clip 1 is found at index 2 and clip 3 nowhere, which leaves the selection {2}. The focus key 4
  // matches indexes 0 and 1 and ends on 1.
  doc->RestoreSelection(again);
  EXPECT_EQ(doc->selection, (std::set<INT>{2}));
  EXPECT_EQ(doc->focusIndex, 1);
  EXPECT_EQ(doc->anchorIndex, 0) << "no clip with the anchor's key keeps the anchor";
}

TEST_F(ClipDocTest, SavedKeysOutsideTheListAreMinusOne) {
  auto doc = MakeDoc();
  doc->SetClipList(ClipsDated({Date(2024, 1, 1)}));
  // The list has one clip, so index 5 is beyond it. Such an index is dropped from the saved set,
  // while the anchor and the focus each hold a single value and need -1 to say that there is no
  // clip.
  doc->selection = {0, 5};
  doc->anchorIndex = 5;
  doc->focusIndex = -1;
  const auto saved = doc->SaveSelection();
  EXPECT_EQ(saved.checkSums, (std::unordered_set<LONG>{1}));
  EXPECT_EQ(saved.anchorKey, -1);
  EXPECT_EQ(saved.focusKey, -1);
}

TEST_F(ClipDocTest, FocusedClipPrefersASelectedAnchor) {
  auto doc = MakeDoc();
  doc->SetClipList(ClipsDated(std::vector<std::optional<SYSTEMTIME>>(8, kUndated)));
  ComPtr<IYolClipInfo> clip;
  EXPECT_EQ(doc->GetFocusedClip(&clip), E_FAIL);
  doc->selection = {3, 7};
  // Index 5 is not selected, so the anchor is passed over for the first selected index, 3, which
  // holds clip 4.
  doc->anchorIndex = 5;
  ASSERT_EQ(doc->GetFocusedClip(&clip), S_OK);
  EXPECT_EQ(clip->GetCheckSum(), 4);
  // Now the anchor is itself selected and wins over the lower index 3, giving clip 8.
  doc->anchorIndex = 7;
  ASSERT_EQ(doc->GetFocusedClip(&clip), S_OK);
  EXPECT_EQ(clip->GetCheckSum(), 8);
  // Something is selected, but index 9 is beyond the eight clips. That is reported as
  // E_INVALIDARG, apart from the E_FAIL of an empty selection.
  doc->selection = {9};
  EXPECT_EQ(doc->GetFocusedClip(&clip), E_INVALIDARG);
}

TEST_F(ClipDocTest, SelectedClipsSkipIndexesOutsideTheList) {
  auto doc = MakeDoc();
  doc->SetClipList(ClipsDated({kUndated, kUndated, kUndated}));
  doc->selection = {-1, 0, 2, 3, 40};
  EXPECT_EQ(CheckSums(doc->GetSelectedClips()), (std::vector<LONG>{1, 3}));
  // Index 0 is selected and goes, index 1 is not and is added. Indexes outside the list stay in
  // the set, because they are filtered when the clips are read and not when the selection is
  // toggled.
  doc->ToggleSelection(0);
  doc->ToggleSelection(1);
  EXPECT_EQ(doc->selection, (std::set<INT>{-1, 1, 2, 3, 40}));
}

// ---- Permissions and 3D ----

struct PermissionCase {
  const char* name;
  std::vector<DWORD> caps;  // of the selected clips
  CClipDoc::Permissions expected;
};

class Permissions : public ClipDocTest, public testing::WithParamInterface<PermissionCase> {};

// One selected clip is enough to take a permission from the whole selection: in TitleEdit the
// first clip has no flags and the second has 0x400, and the result still forbids an action.
TEST_P(Permissions, FromCaps) {
  auto doc = MakeDoc();
  std::vector<std::pair<DWORD, DWORD>> clips;
  for (const DWORD caps : GetParam().caps) clips.emplace_back(caps, 0);
  // The value contains each flag used in the cases, so counting this unselected clip would break
  // those that expect a permission to be granted.
  clips.emplace_back(0xFFFF, 0);  // never selected
  doc->SetClipList(ClipsWith(clips));
  // The bound i + 1 leaves out the last clip. This relies on the sort keeping clips that compare
  // equal in their input order.
  for (INT i = 0; i + 1 < static_cast<INT>(clips.size()); ++i) doc->selection.insert(i);
  doc->selection.insert(50);  // outside the list: no effect
  const CClipDoc::Permissions got = doc->GetSelectionPermissions();
  const CClipDoc::Permissions& want = GetParam().expected;
  EXPECT_EQ(got.copyAndConvert, want.copyAndConvert);
  EXPECT_EQ(got.remove, want.remove);
  EXPECT_EQ(got.editTitle, want.editTitle);
  EXPECT_EQ(got.labels, want.labels);
  // openFolder and redoAnalysis are both compared with the expected copyAndConvert, which ties the
  // three permissions to the same flags.
  EXPECT_EQ(got.openFolder, want.copyAndConvert);
  EXPECT_EQ(got.redoAnalysis, want.copyAndConvert);
}

INSTANTIATE_TEST_SUITE_P(
    Caps, Permissions,
    testing::Values(PermissionCase{"NoFlags", {0, 0}, {true, true, true, true, true, true}},
                    PermissionCase{"LabelsAndDelete", {0x10, 0x8}, {true, false, false, false, true, true}},
                    PermissionCase{"NoFileCopy", {0x4}, {false, true, true, true, false, false}},
                    PermissionCase{"CopyOnlyForbidsNothingHere", {0x2}, {true, true, true, true, true, true}},
                    PermissionCase{"TitleEdit", {0, 0x400}, {true, true, false, true, true, true}},
                    PermissionCase{"ThumbnailAnd3DFlags", {0x80 | 0x1000}, {true, true, true, true, true, true}}),
    [](const testing::TestParamInfo<PermissionCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ClipDocTest, NothingSelectedAllowsNothing) {
  auto doc = MakeDoc();
  doc->SetClipList(ClipsWith({{0, 0}}));
  // An empty selection needs its own rule: no clip in it forbids anything, so a plain check of the
  // flags would allow everything.
  const auto none = doc->GetSelectionPermissions();
  EXPECT_FALSE(none.copyAndConvert || none.remove || none.editTitle || none.labels || none.openFolder ||
               none.redoAnalysis);
  // Both "no clip is 3D" and "all clips are 3D" hold trivially for an empty set, so each has to be
  // reported as false.
  const auto state = doc->GetSelection3DState();
  EXPECT_FALSE(state.no3D || state.all3D);
}

TEST_F(ClipDocTest, ThreeDState) {
  struct Case {
    std::vector<std::pair<DWORD, DWORD>> clips;
    // Both are false for a mixed selection. A clip with 0x1000 counts for neither side: it spoils
    // all3D among 3D clips and no3D among the others.
    bool no3D, all3D;
  };
  const std::vector<Case> cases = {
      {{{0, 0}, {0, 0}}, true, false},
      {{{0, kClipType3D}, {0, kClipType3D}}, false, true},
      {{{0, kClipType3D}, {0, 0}}, false, false},
      {{{0, kClipType3D}, {0x1000, kClipType3D}}, false, false},
      {{{0x1000, 0}, {0, 0}}, false, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto doc = MakeDoc();
    doc->SetClipList(ClipsWith(cases[i].clips));
    doc->selection = {0, 1};
    const auto state = doc->GetSelection3DState();
    EXPECT_EQ(state.no3D, cases[i].no3D) << i;
    EXPECT_EQ(state.all3D, cases[i].all3D) << i;
  }
}

// ---- Tooltips ----

ClipDoubleSpec TooltipClip() {
  ClipDoubleSpec spec;
  spec.record.title = L"Hip";
  spec.record.recordDate = Date(2024, 5, 19, 8, 4, 3);
  spec.record.duration = 61;
  spec.record.channelMovies = {1};
  spec.record.clipType = kClipTypeVideo;
  spec.record.userChapters = 1;
  spec.record.path = L"/c/hip.vpj";
  spec.record.fileSize = 2048;
  // This one text turns up in many medical fields, so a single search for it finds a leak from any
  // of those rows.
  spec.record.medicalTexts = L"Jane Roe";
  spec.record.sex = 2;
  spec.record.dateOfBirth = Date(1980, 5, 20);
  spec.record.tags = {L"t"};
  spec.checkSum = 1;
  return spec;
}

TEST_F(ClipDocTest, TooltipListsShownNonEmptyFieldsInItsOrder) {
  // Both features are on for the full text; with neither, the medical rows and row 4 are missing,
  // as the next test shows.
  product_->browserFeatures = {4, 20};
  auto doc = MakeDoc();
  const ComPtr<IYolClipInfo> clip = MakeClipDouble(TooltipClip());
  // Rows follow the tooltip's own order and not the column ids: 44 comes after 4. A duration of 61
  // seconds reads 00:01:01 and 2048 bytes read 2 KB. Row 50 is the age, 43, because the recording
  // was made one day before the 44th birthday. Placeholders such as None and the dashed date count
  // as text, so their rows stay.
  EXPECT_EQ(doc->BuildTooltipText(*clip),
            L"0 :  Hip\n1 :  2024/05/19 08:04:03\n2 :  00:01:01\n49 :  1\n3 :  None\n4 :  1\n44 :  2 KB\n"
            L"11 :  /c/hip.vpj\n14 :  ----/--/-- --:--:--\n47 :  t\n16 :  Jane Roe\n18 :  Jane Roe\n"
            L"19 :  Female\n20 :  1980/05/20\n50 :  43\n21 :  Jane Roe\n23 :  Jane Roe\n26 :  Jane Roe\n"
            L"27 :  Jane Roe\n31 :  Jane Roe\n32 :  Jane Roe\n");
}

TEST_F(ClipDocTest, TooltipLeavesOutWhatTheClipOrProductLacks) {
  product_->browserFeatures = {};  // no medical data, no user chapters for videos
  columns_->hidden = {2, 11};
  auto doc = MakeDoc();
  const ComPtr<IYolClipInfo> clip = MakeClipDouble(TooltipClip());
  const std::wstring text = doc->BuildTooltipText(*clip);
  // The leading line break ties each search to the start of a row; without it "2 :" would also be
  // found inside "32 :".
  for (const wchar_t* absent : {L"\n2 :", L"\n11 :", L"\n4 :", L"Jane Roe", L"Female", L"\n50 :"})
    EXPECT_EQ(text.find(absent), std::wstring::npos) << absent;
  EXPECT_NE(text.find(L"\n49 :  1\n"), std::wstring::npos);

  ClipDoubleSpec still = TooltipClip();
  still.record.clipType = kClipTypeStillImage;
  // The record still carries the tag t, but the double is told to lack the tag companion, so row
  // 47 has to disappear instead of showing a value.
  still.absent = {ClipCompanion::TagText};
  const std::wstring stillText = doc->BuildTooltipText(*MakeClipDouble(still));
  EXPECT_EQ(stillText.find(L"\n49 :"), std::wstring::npos);
  EXPECT_EQ(stillText.find(L"\n47 :"), std::wstring::npos);
  EXPECT_NE(stillText.find(L"\n4 :  1\n"), std::wstring::npos) << "user chapters of a still image";
}

TEST_F(ClipDocTest, TooltipMasksPatientFieldsAndLogsNone) {
  product_->browserFeatures = {4};
  settings_->SetUseMedicalInfoMask(1);
  // Column 50, the age, is not in this list but is expected masked below, since a readable age
  // would give away part of the birth date.
  for (const INT column : {16, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32})
    settings_->SetMedicalInfoMask(column, 1);
  auto doc = MakeDoc();
  const std::wstring text = doc->BuildTooltipText(*MakeClipDouble(TooltipClip()));
  EXPECT_EQ(text.find(L"Jane Roe"), std::wstring::npos);
  EXPECT_EQ(text.find(L"1980"), std::wstring::npos);
  EXPECT_NE(text.find(L"\n50 :  ********\n"), std::wstring::npos);
  EXPECT_NE(text.find(L"\n18 :  ********\n"), std::wstring::npos);
  // The log is searched as well as the text: formatting must write neither the patient's name nor
  // the clip's title to it.
  EXPECT_FALSE(log_->Mentions(L"Jane Roe"));
  EXPECT_FALSE(log_->Mentions(L"Hip"));
}

TEST_F(ClipDocTest, AgeBasisComesFromThePlayerSettings) {
  ClipDoubleSpec spec = TooltipClip();
  // The recording date is put far from the fixed current date so that the two bases give different
  // ages: 50 on 1 June 2030 and 43 on 1 January 2024.
  spec.record.recordDate = Date(2030, 6, 1);
  const ComPtr<IYolClipInfo> clip = MakeClipDouble(spec);
  auto doc = MakeDoc();
  EXPECT_EQ(doc->FormatClipField(kColumnAge, *clip), L"50");
  // The same document and clip are used again, so the setting has to be read at each formatting
  // and not remembered from the first.
  player_->SetIsAgeAtRecordDate(0);
  EXPECT_EQ(doc->FormatClipField(kColumnAge, *clip), L"43");
}

TEST_F(ClipDocTest, MissingFoldersAreKeptWithTheirCount) {
  auto doc = MakeDoc();
  // The count 5 differs from the two folders on purpose: it is stored as given and not worked out
  // from the list.
  doc->SetMissingFolders({L"/gone/a", L"/gone/b"}, 5);
  EXPECT_EQ(doc->GetMissingFolders(), (std::vector<std::wstring>{L"/gone/a", L"/gone/b"}));
  EXPECT_EQ(doc->GetSearchFolderCount(), 5);
}

}  // namespace
