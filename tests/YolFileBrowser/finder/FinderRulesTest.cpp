// The finder's match rules over named test clips, with the clock fixed.

#include <gtest/gtest.h>

#include "FinderTestClips.h"
#include "YolClipAdditionalInfo.h"

namespace {

// The injected present for the cases that reckon a range backwards from now, so their results do
// not depend on the machine's clock.
constexpr SYSTEMTIME kMay8 = Date(2024, 5, 8, 10, 0);

// Takes a fresh list from the set on each call, so what one case removes is still there for the
// next. The pass edits that list in place, and the names come back in list order, which lets a
// plain string comparison check both the selection and the order.
std::wstring Survivors(const FinderClipSet& set, const std::function<void(FinderClipList&)>& pass) {
  FinderClipList list = set.List();
  pass(list);
  return set.Names(list);
}

// A match is a run of characters anywhere in the title, compared without regard to case.
TEST(FinderTextRule, TextMatchesAnywhereWithoutCase) {
  // The titles are chosen against each other: "a b c" holds the letters of "abc" but not as one
  // run, and "a  b" is the one title with two blanks side by side.
  const FinderClipSet set({TitledClip(L"upper", L"xABCx"), TitledClip(L"lower", L"abc"), TitledClip(L"split", L"a b c"),
                           TitledClip(L"blanks", L"a  b"), TitledClip(L"accent", L"CAFÉ AU LAIT")});
  struct Case {
    std::wstring text;
    std::wstring kept;
  };
  // An empty text sets no condition and keeps all clips, while two blanks are a real search text
  // that is not trimmed, so they keep just "a  b". Searching "café" finds "CAFÉ AU LAIT", which
  // needs case folding beyond ASCII. "abcd" is longer than the run it would have to match and
  // finds nothing.
  for (const Case& c : std::vector<Case>{{L"abc", L"upper,lower"},
                                         {L"", L"upper,lower,split,blanks,accent"},
                                         {L"  ", L"blanks"},
                                         {L"café", L"accent"},
                                         {L"abcd", L""}}) {
    EXPECT_EQ(Survivors(set, [&](FinderClipList& l) { FilterByText(l, FinderTextField::Title, c.text); }), c.kept)
        << c.text;
  }
}

// Three clips share the same texts but differ in which companion they have, so a case shows both
// which field is read and what a missing companion does to the search.
TEST(FinderTextRule, EachItemReadsItsOwnFieldAndAMissingCompanionIsAnEmptyField) {
  FinderTestClip full{L"full"};
  full.spec.record = {.title = L"t-x", .path = L"/p/x", .comment = L"c-x", .medicalTexts = L"m-x"};
  full.patientName = L"name-x";
  full.patientId = L"id-x";
  full.department = L"dept-x";
  // Copied after the patient texts are set, so it differs from the full clip just in its name and
  // in the absent additional information.
  FinderTestClip noAdditional = full;
  noAdditional.name = L"noAdditional";
  noAdditional.spec.absent = {ClipCompanion::Additional};
  // Built anew instead of copied from the full clip: the copied patient texts would make the
  // FinderClipSet constructor throw for a clip without medical information.
  FinderTestClip noMedical{L"noMedical"};
  noMedical.spec.record = full.spec.record;
  noMedical.spec.record.medicalTexts.reset();
  const FinderClipSet set({full, noAdditional, noMedical});

  struct Case {
    FinderTextField field;
    std::wstring text;
    std::wstring kept;
  };
  // The comment is lost with the additional information, and the patient texts are lost with the
  // medical information, while title and path survive both. Searching the patient name for "id-"
  // must find nothing, although the patient id holds it, which shows that the fields are not
  // searched together.
  for (const Case& c : std::vector<Case>{{FinderTextField::Title, L"T-X", L"full,noAdditional,noMedical"},
                                         {FinderTextField::ProjectPath, L"/P/", L"full,noAdditional,noMedical"},
                                         {FinderTextField::Comment, L"c-x", L"full,noMedical"},
                                         {FinderTextField::PatientName, L"name-", L"full,noAdditional"},
                                         {FinderTextField::PatientName, L"id-", L""},
                                         {FinderTextField::PatientId, L"id-x", L"full,noAdditional"},
                                         {FinderTextField::Department, L"DEPT", L"full,noAdditional"}}) {
    EXPECT_EQ(Survivors(set, [&](FinderClipList& l) { FilterByText(l, c.field, c.text); }), c.kept) << c.text;
  }
}

// Makes a clip whose two label values are given directly, so a test can also set bits that belong
// to no known label.
FinderTestClip Labelled(std::wstring name, DWORD label, DWORD special = 0) {
  FinderTestClip clip{std::move(name)};
  clip.spec.record.label = label;
  clip.spec.record.specialLabel = special;
  return clip;
}

// The rule's three parts are the chosen labels, whether clips without a label are wanted, and
// whether the conditions are joined by "or" (true) or "and" (false).
TEST(FinderLabelRule, AndOrAndNone) {
  FinderTestClip bare{L"bare"};
  bare.spec.absent = {ClipCompanion::Additional};
  const FinderClipSet set({Labelled(L"one", kClipLabel1), Labelled(L"three", kClipLabel3),
                           Labelled(L"oneThree", kClipLabel1 | kClipLabel3), Labelled(L"none", 0),
                           Labelled(L"outside", 0x00000001), bare});
  // Element 0 stands for label 1, so the choice of labels 1 and 3 sets elements 0 and 2.
  const std::array<bool, 5> all{true, true, true, true, true}, nothing{}, one{true}, oneThree{true, false, true};
  struct Case {
    const char* what;
    FinderLabelRule rule;
    std::wstring kept;
  };
  // A clip without additional information counts as unlabelled, so "bare" goes wherever "none"
  // goes. The clip "outside" has a nonzero value that matches no label: it is neither labelled nor
  // unlabelled, and even the initial state drops it. With nothing set, "or" has no condition that
  // could be met and keeps nothing, whereas "and" has no condition that could fail and keeps all.
  // A label together with "none" under "and" contradicts itself, so the result is empty.
  for (const Case& c : std::vector<Case>{
           {"initial state", {all, true, true}, L"one,three,oneThree,none,bare"},
           {"or, one label", {one, false, true}, L"one,oneThree"},
           {"or, one label or none", {one, true, true}, L"one,oneThree,none,bare"},
           {"or, nothing set", {nothing, false, true}, L""},
           {"and, labels 1 and 3", {oneThree, false, false}, L"oneThree"},
           {"and, one label and none", {one, true, false}, L""},
           {"and, nothing set", {nothing, false, false}, L"one,three,oneThree,none,outside,bare"},
           {"and, only none", {nothing, true, false}, L"none,bare"},
       }) {
    EXPECT_EQ(Survivors(set, [&](FinderClipList& l) { FilterByLabel(l, c.rule); }), c.kept) << c.what;
  }
}

// The value 0x7FFFFFFF sets each bit except the top one and must still not count as a favourite.
// Passing false switches the filter off; it does not select the clips that are no favourites.
TEST(FinderFavouriteRule, OnlyTheTopBitCountsAndAClipWithoutAdditionalInformationIsNoFavourite) {
  FinderTestClip bare{L"bare"};
  bare.spec.absent = {ClipCompanion::Additional};
  const FinderClipSet set({Labelled(L"favourite", 0, kClipSpecialLabelFavourite), Labelled(L"otherBits", 0, 0x7FFFFFFF),
                           Labelled(L"plain", 0), bare});
  EXPECT_EQ(Survivors(set, [](FinderClipList& l) { FilterByFavourite(l, true); }), L"favourite");
  EXPECT_EQ(Survivors(set, [](FinderClipList& l) { FilterByFavourite(l, false); }), L"favourite,otherBits,plain,bare");
}

// One range and the moments on either side of its bounds. The kind runs from 1 to 7; first and
// last matter for the period, kind 6, and single for the single date, kind 7, so the other cases
// leave them zeroed.
struct DateCase {
  const char* what;
  INT kind;
  SYSTEMTIME now;
  std::vector<SYSTEMTIME> kept;
  std::vector<SYSTEMTIME> removed;
  SYSTEMTIME first{};
  SYSTEMTIME last{};
  SYSTEMTIME single{};
};

// Each case places clips on a bound and just beyond it, which pins the bounds as inclusive. For 24
// hours before 8 May 10:00, a clip at 7 May 10:00 stays and one at 09:59:59 goes. The week case
// also checks the upper end: a clip one second after now is removed.
TEST(FinderRecordDateRule, RangesReckonedFromTheInjectedNow) {
  // A day that the target month lacks runs over into the next month. One month before 31 March
  // 2023 would be 31 February, three days past the 28th, hence 3 March; in the leap year 2024 it
  // is 2 March. One year before 29 February 2024 likewise becomes 1 March 2023. Periods and single
  // dates cover whole days up to 23:59:59.999, and a period that ends before it starts still
  // yields a range, but one that holds no clip.
  const std::vector<DateCase> cases{
      {"24 hours", 1, kMay8, {Date(2024, 5, 7, 10, 0), Date(2024, 5, 8, 9, 59)}, {Date(2024, 5, 7, 9, 59, 59)}},
      {"2 days", 2, kMay8, {Date(2024, 5, 6, 10, 0)}, {Date(2024, 5, 6, 9, 59)}},
      {"week", 3, kMay8, {Date(2024, 5, 1, 10, 0)}, {Date(2024, 5, 1, 9, 59), Date(2024, 5, 8, 10, 0, 1)}},
      {"month", 4, kMay8, {Date(2024, 4, 8, 10, 0)}, {Date(2024, 4, 8, 9, 59)}},
      {"month from January", 4, Date(2024, 1, 15, 12, 0), {Date(2023, 12, 15, 12, 0)}, {Date(2023, 12, 15, 11, 59)}},
      {"month on 31 March", 4, Date(2023, 3, 31, 10, 0), {Date(2023, 3, 3, 10, 0)}, {Date(2023, 3, 3, 9, 59)}},
      {"month on 31 March, leap year",
       4,
       Date(2024, 3, 31, 10, 0),
       {Date(2024, 3, 2, 10, 0)},
       {Date(2024, 3, 2, 9, 59)}},
      {"year", 5, kMay8, {Date(2023, 5, 8, 10, 0)}, {Date(2023, 5, 8, 9, 59)}},
      {"year on 29 February", 5, Date(2024, 2, 29, 8, 0), {Date(2023, 3, 1, 8, 0)}, {Date(2023, 2, 28, 23, 0)}},
      {"period of one day",
       6,
       kMay8,
       {Date(2024, 5, 1), Date(2024, 5, 1, 23, 59, 59, 999)},
       {Date(2024, 4, 30, 23, 59, 59, 999), Date(2024, 5, 2)},
       Date(2024, 5, 1),
       Date(2024, 5, 1)},
      {"period whose end lies before its start",
       6,
       kMay8,
       {},
       {Date(2024, 5, 1), Date(2024, 5, 2, 12, 0)},
       Date(2024, 5, 2),
       Date(2024, 5, 1)},
      {"single date", 7, kMay8, {Date(2020, 2, 29, 12, 0)}, {Date(2020, 3, 1)}, {}, {}, Date(2020, 2, 29)},
  };
  for (const DateCase& c : cases) {
    std::vector<FinderTestClip> clips;
    std::wstring expected;
    for (const SYSTEMTIME& at : c.kept) {
      // The number in the name is the clip's position, so names stay unique and the expected
      // string grows in the same order as the set's list.
      clips.push_back(RecordedClip(L"k" + std::to_wstring(clips.size()), at));
      expected += (expected.empty() ? L"" : L",") + clips.back().name;
    }
    for (const SYSTEMTIME& at : c.removed) clips.push_back(RecordedClip(L"r" + std::to_wstring(clips.size()), at));
    // A clip without a record date joins each case and is never expected, since no date range may
    // keep it.
    clips.push_back(FinderTestClip{L"undated"});
    const FinderClipSet set(clips);
    const auto range = RecordDateRange(c.kind, c.now, c.first, c.last, c.single);
    // Must be an assertion that ends the test, because the next step dereferences the range.
    ASSERT_TRUE(range) << c.what;
    EXPECT_EQ(Survivors(set, [&](FinderClipList& l) { FilterByRecordDate(l, *range); }), expected) << c.what;
  }
  // Kinds just outside 1 to 7 give no range at all, which a caller must tell apart from a range
  // that holds nothing.
  EXPECT_FALSE(RecordDateRange(0, kMay8, {}, {}, {}));
  EXPECT_FALSE(RecordDateRange(8, kMay8, {}, {}, {}));
}

// Hour 24 lies outside the 0 to 23 that a SYSTEMTIME allows. Such a date has to act like a missing
// one in both filters that read it, the date range and the time of day.
TEST(FinderRecordDateRule, ARecordDateTheRecordWouldRefuseCountsAsNone) {
  FinderTestClip broken{L"broken"};
  broken.spec.rawRecordDate = Date(2024, 5, 8, 24, 0);
  const FinderClipSet set({broken, RecordedClip(L"fine", Date(2024, 5, 8, 9, 0))});
  const auto range = RecordDateRange(1, kMay8, {}, {}, {});
  EXPECT_EQ(Survivors(set, [&](FinderClipList& l) { FilterByRecordDate(l, *range); }), L"fine");
  EXPECT_EQ(Survivors(set, [](FinderClipList& l) { FilterByTimeOfDay(l, 1); }), L"fine");
}

// Window 1 runs from 9:00 to 13:00, window 2 from 13:00 to 19:00, and window 3 from 19:00 across
// midnight to 9:00. Because both ends belong to a window, the clip at 13:00 is in 1 and 2, and the
// one at 9:00 is in 3 and 1. One millisecond past 9:00 is already outside window 3. Window 0
// filters nothing and so also keeps the undated clip.
TEST(FinderTimeOfDayRule, WindowsWithInclusiveBounds) {
  const FinderClipSet set(
      {RecordedClip(L"0500", Date(2024, 1, 1, 5, 0)), RecordedClip(L"0900", Date(2024, 1, 1, 9, 0)),
       RecordedClip(L"0900+", Date(2024, 1, 1, 9, 0, 0, 1)), RecordedClip(L"1200", Date(2024, 1, 1, 12, 0)),
       RecordedClip(L"1300", Date(2024, 1, 1, 13, 0)), RecordedClip(L"1900", Date(2024, 1, 1, 19, 0)),
       RecordedClip(L"2330", Date(2024, 1, 1, 23, 30)), FinderTestClip{L"undated"}});
  struct Case {
    INT window;
    std::wstring kept;
  };
  for (const Case& c : std::vector<Case>{{0, L"0500,0900,0900+,1200,1300,1900,2330,undated"},
                                         {1, L"0900,0900+,1200,1300"},
                                         {2, L"1300,1900"},
                                         {3, L"0500,0900,1900,2330"}}) {
    EXPECT_EQ(Survivors(set, [&](FinderClipList& l) { FilterByTimeOfDay(l, c.window); }), c.kept) << c.window;
  }
}

// Builds a clip for the sex and age rules. The medical text is empty but present, which gives the
// clip medical information even when its sex is 0 and its birth date is missing; a clip made
// without this helper has none.
FinderTestClip Patient(std::wstring name, LONG sex, std::optional<SYSTEMTIME> birth,
                       std::optional<SYSTEMTIME> recorded = std::nullopt) {
  FinderTestClip clip{std::move(name)};
  clip.spec.record.medicalTexts = L"";
  clip.spec.record.sex = sex;
  clip.spec.record.dateOfBirth = birth;
  clip.spec.record.recordDate = recorded;
  return clip;
}

// A code of 0 and missing medical information are different states of a clip, and neither may pass
// when a certain sex is asked for.
TEST(FinderSexRule, KeepsThatCodeAndRemovesClipsWithoutMedicalInformation) {
  const FinderClipSet set({Patient(L"male", 1, {}), Patient(L"female", 2, {}), Patient(L"other", 3, {}),
                           Patient(L"unknown", 0, {}), FinderTestClip{L"noMedical"}});
  EXPECT_EQ(Survivors(set, [](FinderClipList& l) { FilterBySex(l, 2); }), L"female");
  EXPECT_EQ(Survivors(set, [](FinderClipList& l) { FilterBySex(l, 3); }), L"other");
}

// The rule holds the lowest age, the highest age, whether to reckon at the recording date, and
// today as a yyyymmdd number. A bound of -1 leaves that side open.
TEST(FinderAgeRule, AgeAtTodayOrAtTheRecordingDate) {
  // With this birthday, 8 and 9 May 2024 fall on the two sides of turning 20.
  const SYSTEMTIME born = Date(2004, 5, 9);
  const FinderClipSet set({Patient(L"recordedAt19", 1, born, Date(2024, 5, 8, 12, 0)),
                           Patient(L"recordedAt20", 1, born, Date(2024, 5, 9, 12, 0)), Patient(L"undated", 1, born),
                           Patient(L"noBirth", 1, std::nullopt, Date(2024, 5, 9)),
                           Patient(L"born1900", 1, Date(1900, 1, 1), Date(2024, 5, 9)),
                           Patient(L"bornLater", 1, Date(2024, 6, 1), Date(2024, 5, 9)), FinderTestClip{L"noMedical"}});
  struct Case {
    const char* what;
    FinderAgeRule rule;
    std::wstring kept;
  };
  // An unknown age fails even a rule with one open side, so the clips with no birth date, with
  // birth on 1 January 1900 or with birth after the reference date appear in no result. At the
  // recording date the undated clip drops out too, as there is no moment to reckon from. The odd
  // values for today, 20300101 and 0, show that today plays no part there.
  for (const Case& c : std::vector<Case>{
           {"20 and older, today 8 May", {20, -1, false, 20240508}, L""},
           {"20 and older, today 9 May", {20, -1, false, 20240509}, L"recordedAt19,recordedAt20,undated"},
           {"19 or younger, today 8 May", {-1, 19, false, 20240508}, L"recordedAt19,recordedAt20,undated"},
           {"20 and older at the recording date", {20, -1, true, 20240508}, L"recordedAt20"},
           {"19 to 19 at the recording date", {19, 19, true, 20300101}, L"recordedAt19"},
           {"0 and older at the recording date", {0, -1, true, 0}, L"recordedAt19,recordedAt20"},
       }) {
    EXPECT_EQ(Survivors(set, [&](FinderClipList& l) { FilterByAge(l, c.rule); }), c.kept) << c.what;
  }
}

// As yyyymmdd numbers, 20240509 less 20040509 is 200000, or 20 whole years, and one day earlier it
// is 199999, still 19. A birth date of 1 January 1900, or one with a zero year, month or day,
// gives no age. For a birth two days ahead the difference is -2, which a bare integer division by
// 10000 would turn into age 0.
TEST(FinderAgeRule, UnknownAges) {
  EXPECT_EQ(AgeInYears(20240509, Date(2004, 5, 9)), 20);
  EXPECT_EQ(AgeInYears(20240508, Date(2004, 5, 9)), 19);
  EXPECT_EQ(AgeInYears(20240509, Date(1900, 1, 1)), std::nullopt);
  EXPECT_EQ(AgeInYears(20240509, Date(0, 5, 9)), std::nullopt);
  EXPECT_EQ(AgeInYears(20240509, Date(2004, 0, 9)), std::nullopt);
  EXPECT_EQ(AgeInYears(20240509, Date(2004, 5, 0)), std::nullopt);
  // Born two days after the reference: not a newborn.
  EXPECT_EQ(AgeInYears(20240508, Date(2024, 5, 10)), std::nullopt);
}

}  // namespace
