// The finder items: the records they write byte for byte, what they make of
// the records they are given, their condition texts and their controls.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <random>

#include "FinderFixture.h"
#include "FinderTestClips.h"
#include "YolFileBrowser/finder/CFinderAge.h"
#include "YolFileBrowser/finder/CFinderCmbSex.h"
#include "YolFileBrowser/finder/CFinderLabel.h"
#include "YolFileBrowser/finder/CFinderRecdate.h"
#include "YolFileBrowser/finder/CFinderRectime.h"
#include "YolFileBrowser/finder/CFinderSpecialLabel.h"
#include "YolFileBrowser/finder/CFinderText.h"
#include "YolFileBrowser/finder/FinderConditionData.h"
#include "YolFileBrowser/finder/FinderConditionKinds.h"
#include "YolFileBrowser/finder/FinderMessages.h"
#include "YolFileBrowser/store/CCatalogInfoCondition.h"

namespace {

using platform::ComPtr;
using Bytes = std::vector<BYTE>;

// A condition record in plain values. The defaulted comparison covers the GUID and every byte, so
// whole lists can be compared in one expectation.
struct Record {
  GUID kind;
  Bytes data;
  friend bool operator==(const Record&, const Record&) = default;
};

// Builds a condition list with the records in the given order. Several records of one kind are
// allowed, which the load cases need to show which of them counts.
ComPtr<IYolCatalogInfoCondition> ListOf(const std::vector<Record>& records) {
  ComPtr<IYolCatalogInfoCondition> list;
  EXPECT_EQ(CreateCatalogInfoCondition(list.ReleaseAndGetAddressOf()), S_OK);
  for (const Record& record : records)
    EXPECT_EQ(list->AddCondition(MakeFinderCondition(record.kind, record.data)), S_OK);
  return list;
}

std::vector<Record> RecordsOf(IYolCatalogInfoCondition* list) {
  std::vector<Record> records;
  for (ULONG i = 0; i < list->GetConditionCount(); ++i) {
    const FinderCondition* record = list->GetCondition(i);
    IByteBuffer* data = record->conditionData.Get();
    // The bytes are copied, so the result stays valid after the list is released. Saved depends on
    // this, as its list ends with the call. A length of 0 gives an empty vector.
    records.push_back({record->conditionGuid, Bytes(data->GetData(), data->GetData() + data->GetLength())});
  }
  return records;
}

// Uses the product's own encoder, so on its own it does not prove the byte order. The label record
// and the empty age record are spelled out as literal bytes for that.
Bytes Int(INT value) { return EncodeFinderInt(value); }

// Bytes of UTF-16 code units with the terminating zero.
Bytes Text(std::initializer_list<char16_t> units) {
  Bytes bytes;
  for (const char16_t unit : units) {
    // Low byte first: U+00E9 becomes E9 00, and the terminator adds 00 00.
    bytes.push_back(static_cast<BYTE>(unit));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

class FinderItemsTest : public FinderFixture {
 protected:
  // Creates an item on its own, without a parent or a header around it, so the tests talk to it
  // directly. The fixed id 1 is enough for a single item.
  template <typename Item>
  std::unique_ptr<Item> Make(const wchar_t* caption = L"Caption") {
    return std::make_unique<Item>(nullptr, caption, 1, Context());
  }

  // The records the item saves after setup has set its controls, and its
  // result.
  static std::pair<HRESULT, std::vector<Record>> Saved(CClipFinder& item) {
    // Starts from an empty list, so whatever is in it afterwards was written by this item.
    const auto list = ListOf({});
    const HRESULT result = item.SaveCondition(list.Get());
    return {result, RecordsOf(list.Get())};
  }
};

// ---- Records written ----

struct SaveCase {
  const char* what;
  // A factory instead of a finished item, so that each case gets a new one whose controls have not
  // been touched by another case.
  std::function<std::unique_ptr<CFinderItemView>(FinderItemContext)> make;
  std::function<void(CFinderItemView&)> setControls;
  // An empty vector means that the item must write no record at all, not an empty record.
  std::vector<Record> expected;
  // Last and with a default, so that a case only names its result when it is not S_OK.
  HRESULT result = S_OK;
};

template <typename Item>
std::function<std::unique_ptr<CFinderItemView>(FinderItemContext)> Maker() {
  // The context is passed in at the call and not captured, so the factory itself holds nothing.
  return [](FinderItemContext context) { return std::make_unique<Item>(nullptr, L"Caption", 1, std::move(context)); };
}

template <typename Item>
std::function<void(CFinderItemView&)> With(std::function<void(Item&)> set) {
  // The static_cast is valid only if the item was made as Item or as a class derived from it.
  // With<CFinderText> therefore works for title, path, comment, patient name, patient ID and
  // department alike. The setter is captured by value because the returned function outlives this
  // call.
  return [set](CFinderItemView& item) { set(static_cast<Item&>(item)); };
}

TEST_F(FinderItemsTest, EachKindWritesItsGuidAndLayoutByteForByte) {
  // Seven 4-byte integers, low byte first: five label flags (1, 0, 1, 0, 0), then 1 for clips
  // without a label, then the mode, where 0 stands for And.
  const Bytes label1And3WithNoneAnd{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  Bytes period = Int(6);
  // Three dates of eight 16-bit fields each: year, month, day of week, day, and four time fields
  // left at zero. 1 April 2024 is a Monday, so its third field is 1, and 31 December 2023 is a
  // Sunday, hence 0.
  for (const int field : {2024, 4, 1, 1, 0, 0, 0, 0, 2024, 4, 2, 30, 0, 0, 0, 0, 2023, 12, 0, 31, 0, 0, 0, 0}) {
    // Low byte first again: 2024 is 0x07E8 and is written as E8 07.
    period.push_back(static_cast<BYTE>(field));
    period.push_back(static_cast<BYTE>(field >> 8));
  }
  // Lower bound first, then upper. An empty box is written as -1, so "20 and older" is the pair 20
  // and -1.
  Bytes age = Int(20);
  const Bytes none = Int(-1);
  age.insert(age.end(), none.begin(), none.end());
  // Decodes UTF-8 so that "é" reaches the edit box as one character and is saved as a single
  // UTF-16 unit.
  auto setText = [](CFinderText& item, const char* text) { item.Edit().setText(QString::fromUtf8(text)); };

  const std::vector<SaveCase> cases{
      {"favourites checked",
       Maker<CFinderSpecialLabel>(),
       With<CFinderSpecialLabel>([](CFinderSpecialLabel& i) { i.CheckBox().setChecked(true); }),
       {{kFinderFavouritesCondition, Int(1)}}},
      {"favourites unchecked",
       Maker<CFinderSpecialLabel>(),
       [](CFinderItemView&) {},
       {{kFinderFavouritesCondition, Int(0)}}},
      {"labels 1 and 3 and none, and",
       Maker<CFinderLabel>(),
       With<CFinderLabel>([](CFinderLabel& i) {
         // Boxes 0 to 4 are the five labels and box 5 stands for clips without one.
         for (std::size_t b = 0; b < 6; ++b) i.Box(b).setChecked(b == 0 || b == 2 || b == 5);
         i.AndButton().setChecked(true);
       }),
       {{kFinderLabelCondition, label1And3WithNoneAnd}}},
      {"title abc",
       Maker<CFinderTitle>(),
       With<CFinderText>([&](CFinderText& i) { setText(i, "abc"); }),
       {{kFinderTitleCondition, Text({u'a', u'b', u'c'})}}},
      {"empty title", Maker<CFinderTitle>(), [](CFinderItemView&) {}, {}},
      {"path",
       Maker<CFinderPath>(),
       With<CFinderText>([&](CFinderText& i) { setText(i, "/v"); }),
       {{kFinderPathCondition, Text({u'/', u'v'})}}},
      {"comment",
       Maker<CFinderComment>(),
       With<CFinderText>([&](CFinderText& i) { setText(i, "é"); }),
       {{kFinderCommentCondition, Text({u'\u00e9'})}}},
      {"patient name",
       Maker<CFinderPatientName>(),
       With<CFinderText>([&](CFinderText& i) { setText(i, "N"); }),
       {{kFinderPatientNameCondition, Text({u'N'})}}},
      {"patient ID",
       Maker<CFinderPatientID>(),
       With<CFinderText>([&](CFinderText& i) { setText(i, "7 "); }),
       {{kFinderPatientIdCondition, Text({u'7', u' '})}}},
      {"department",
       Maker<CFinderDepartment>(),
       With<CFinderText>([&](CFinderText& i) { setText(i, "D"); }),
       {{kFinderDepartmentCondition, Text({u'D'})}}},
      {"recording date period",
       Maker<CFinderRecdate>(),
       With<CFinderRecdate>([](CFinderRecdate& i) {
         // All three dates are written whatever range is chosen. The single day plays no part in
         // range 6, but its value must still appear at the end of the record.
         i.RangeButton(6).setChecked(true);
         i.FirstDay().setDate(QDate(2024, 4, 1));
         i.LastDay().setDate(QDate(2024, 4, 30));
         i.SingleDay().setDate(QDate(2023, 12, 31));
       }),
       {{kFinderRecordDateCondition, period}}},
      {"recording time afternoon",
       Maker<CFinderRectime>(),
       With<CFinderRectime>([](CFinderRectime& i) { i.WindowButton(2).setChecked(true); }),
       {{kFinderRecordTimeCondition, Int(2)}}},
      {"recording time all", Maker<CFinderRectime>(), [](CFinderItemView&) {}, {{kFinderRecordTimeCondition, Int(0)}}},
      {"gender female",
       Maker<CFinderCmbSex>(),
       With<CFinderCmbSex>([](CFinderCmbSex& i) { i.List().setCurrentIndex(2); }),
       {{kFinderSexCondition, Int(2)}}},
      {"gender not specified", Maker<CFinderCmbSex>(), [](CFinderItemView&) {}, {}},
      {"gender without selection",
       Maker<CFinderCmbSex>(),
       With<CFinderCmbSex>([](CFinderCmbSex& i) { i.List().setCurrentIndex(-1); }),
       {},
       S_FALSE},
      {"age 20 and older",
       Maker<CFinderAge>(),
       With<CFinderAge>([](CFinderAge& i) { i.LowestBox().setText(QStringLiteral("20")); }),
       {{kFinderAgeCondition, age}}},
      {"age empty",
       Maker<CFinderAge>(),
       [](CFinderItemView&) {},
       {{kFinderAgeCondition, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}}},
  };
  for (const SaveCase& c : cases) {
    const auto item = c.make(Context());
    c.setControls(*item);
    const auto [result, records] = Saved(*item);
    // The result separates two cases that both write nothing: "Not specified" is a valid choice
    // and gives S_OK, while a list without a selection gives S_FALSE.
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(records, c.expected) << c.what;
  }
}

TEST_F(FinderItemsTest, ASaveTakesTheControlsOverEvenWithoutASearch) {
  const auto title = Make<CFinderTitle>(L"Title");
  title->Edit().setText(QStringLiteral("knee"));
  // Typing changes only the edit box. The stored text stays empty until the controls are applied
  // or, as here, saved.
  EXPECT_EQ(title->StoredText(), L"");
  Saved(*title);
  EXPECT_EQ(title->StoredText(), L"knee");
}

// ---- Records read ----

TEST_F(FinderItemsTest, LoadCasesOfTheTextItem) {
  struct Case {
    const char* what;
    std::vector<Record> records;
    std::wstring expected;
  };
  // The first record of the item's kind decides, even when it is too short to be used; a later one
  // is not tried. "kept" means the load changed nothing. An odd last byte is dropped, so the three
  // bytes 'a', 0, 'b' give "a", and a single byte gives no unit at all. Two zero bytes are a valid
  // empty text and do clear the item.
  const std::vector<Case> cases{
      {"empty list", {}, L"kept"},
      {"other kind only", {{kFinderPathCondition, Text({u'p'})}}, L"kept"},
      {"first of two", {{kFinderTitleCondition, Text({u'a'})}, {kFinderTitleCondition, Text({u'b'})}}, L"a"},
      {"after another kind", {{kFinderPathCondition, Text({u'p'})}, {kFinderTitleCondition, Text({u't'})}}, L"t"},
      {"no terminator", {{kFinderTitleCondition, Bytes{'a', 0, 'b', 0}}}, L"ab"},
      {"odd length", {{kFinderTitleCondition, Bytes{'a', 0, 'b'}}}, L"a"},
      {"empty text", {{kFinderTitleCondition, Text({})}}, L""},
      {"short", {{kFinderTitleCondition, Bytes{'a'}}}, L"kept"},
      {"short first decides", {{kFinderTitleCondition, Bytes{}}, {kFinderTitleCondition, Text({u'b'})}}, L"kept"},
      // U+FEFF is a character of the text, not a byte order mark.
      {"leading U+FEFF", {{kFinderTitleCondition, Text({u'\uFEFF', u'k'})}}, L"\uFEFFk"},
      {"U+FEFF alone", {{kFinderTitleCondition, Text({u'\uFEFF'})}}, L"\uFEFF"},
  };
  for (const Case& c : cases) {
    const auto title = Make<CFinderTitle>(L"Title");
    title->Edit().setText(QStringLiteral("kept"));
    // Puts "kept" into the stored text as well as the edit box, so the two checks below can both
    // notice an unwanted change.
    title->ApplyControls();
    // A record that is missing or too short is not an error: the load still answers S_OK.
    EXPECT_EQ(title->LoadCondition(ListOf(c.records).Get()), S_OK) << c.what;
    EXPECT_EQ(title->StoredText(), c.expected) << c.what;
    EXPECT_EQ(title->Edit().text().toStdWString(), c.expected) << c.what;
  }
}

TEST_F(FinderItemsTest, LoadCasesOfTheSpecialItems) {
  {
    SCOPED_TRACE("a 36-byte recording date keeps the single-date picker");
    const auto item = Make<CFinderRecdate>();
    item->SingleDay().setDate(QDate(2022, 2, 2));
    Bytes older = EncodeFinderRecordDate({7, Date(2024, 1, 2), Date(2024, 1, 3), Date(2020, 5, 5)});
    // 4 bytes for the kind and 16 for each of two dates make 36, so the cut falls exactly before
    // the third date. The encoded 5 May 2020 is gone and the picker must still show the day set
    // above.
    older.resize(36);
    item->LoadCondition(ListOf({{kFinderRecordDateCondition, older}}).Get());
    EXPECT_EQ(item->StoredKind(), 7);
    EXPECT_EQ(item->FirstDay().date(), QDate(2024, 1, 2));
    EXPECT_EQ(item->LastDay().date(), QDate(2024, 1, 3));
    EXPECT_EQ(item->SingleDay().date(), QDate(2022, 2, 2));
    // One byte less than the shortest accepted record. Its kind bytes are not looked at, and 7
    // from the previous load remains.
    item->LoadCondition(ListOf({{kFinderRecordDateCondition, Bytes(35, 1)}}).Get());
    EXPECT_EQ(item->StoredKind(), 7);
  }
  {
    SCOPED_TRACE("a recording date that is no day leaves the picker");
    const auto item = Make<CFinderRecdate>();
    item->FirstDay().setDate(QDate(2022, 2, 2));
    // Two bad values in one record: 30 February does not exist, so the picker keeps its day, and
    // range 9 has no button, so the stored kind ends up as 0.
    item->LoadCondition(
        ListOf({{kFinderRecordDateCondition, EncodeFinderRecordDate({9, Date(2024, 2, 30), {}, {}})}}).Get());
    EXPECT_EQ(item->FirstDay().date(), QDate(2022, 2, 2));
    EXPECT_EQ(item->StoredKind(), 0);
  }
  {
    SCOPED_TRACE("a gender code without an entry keeps the selection");
    const auto item = Make<CFinderCmbSex>();
    item->LoadCondition(ListOf({{kFinderSexCondition, Int(3)}}).Get());
    EXPECT_EQ(item->StoredIndex(), 3);
    // Follows a valid load of 3 on purpose. Had the unknown code reset the list, the selection
    // would no longer be 3.
    item->LoadCondition(ListOf({{kFinderSexCondition, Int(9)}}).Get());
    EXPECT_EQ(item->StoredIndex(), 3);
    EXPECT_EQ(item->List().currentIndex(), 3);
  }
  {
    SCOPED_TRACE("age -1 and -1 empties both boxes and the text");
    const auto item = Make<CFinderAge>();
    // Fills the item first, so that the load has something to empty. On a new item the checks
    // below would pass without any work done.
    item->SetConditionText(L"20 - 30");
    EXPECT_NE(item->GetConditionText(), L"");
    item->LoadCondition(ListOf({{kFinderAgeCondition, EncodeFinderAge({-1, -1})}}).Get());
    EXPECT_EQ(item->LowestBox().text(), QString());
    EXPECT_EQ(item->HighestBox().text(), QString());
    EXPECT_EQ(item->GetConditionText(), L"");
    // Any negative bound counts as none, not just -1. The other bound in the same record is still
    // taken.
    item->LoadCondition(ListOf({{kFinderAgeCondition, EncodeFinderAge({-7, 45})}}).Get());
    EXPECT_EQ(item->LowestBox().text(), QString());
    EXPECT_EQ(item->HighestBox().text(), QStringLiteral("45"));
  }
  {
    SCOPED_TRACE("an age bound longer than a box holds is the largest it holds, shown, applied and saved");
    const auto item = Make<CFinderAge>(L"Age");
    // A box holds three digits. 1000 must become 999 and not be cut to "100", which would be a
    // different condition.
    item->LoadCondition(ListOf({{kFinderAgeCondition, EncodeFinderAge({1000, 2147483647})}}).Get());
    EXPECT_EQ(item->LowestBox().text(), QStringLiteral("999"));
    EXPECT_EQ(item->HighestBox().text(), QStringLiteral("999"));
    FinderClipList none;
    // The empty list has no clips to drop. The call is made for the condition text that is checked
    // next.
    item->FilterClips(none);
    EXPECT_EQ(item->GetConditionText(), L"Age : 999 years and older 999 years old or younger");
    // What is saved is the limited value, so a second load gives the same condition as the one
    // shown and applied.
    EXPECT_EQ(Saved(*item).second, (std::vector<Record>{{kFinderAgeCondition, EncodeFinderAge({999, 999})}}));
  }
  {
    SCOPED_TRACE("a label mode other than 0 is Or");
    const auto item = Make<CFinderLabel>();
    // Five label flags, the flag for no label, and the mode. The flag 7 shows that any value other
    // than zero marks a box, and the mode 5 that only 0 means And.
    Bytes data = EncodeFinderLabel({{0, 7, 0, 0, 0}, 0, 5});
    item->LoadCondition(ListOf({{kFinderLabelCondition, data}}).Get());
    EXPECT_TRUE(item->OrButton().isChecked());
    EXPECT_TRUE(item->Box(1).isChecked());
    EXPECT_FALSE(item->Box(0).isChecked());
    // One byte short of 28. The complete all-zero record after it would clear box 1 if it were
    // read, but the first record of the kind has already decided.
    data.resize(27);
    item->LoadCondition(ListOf({{kFinderLabelCondition, data}, {kFinderLabelCondition, Bytes(28, 0)}}).Get());
    EXPECT_TRUE(item->Box(1).isChecked());
  }
  {
    SCOPED_TRACE("favourites and time windows");
    const auto favourites = Make<CFinderSpecialLabel>();
    favourites->LoadCondition(ListOf({{kFinderFavouritesCondition, Int(1)}}).Get());
    EXPECT_TRUE(favourites->FavouritesOnly());
    EXPECT_TRUE(favourites->CheckBox().isChecked());
    // Three bytes are no 4-byte integer, so the item stays on. Reading them as zero would have
    // turned it off.
    favourites->LoadCondition(ListOf({{kFinderFavouritesCondition, Bytes{0, 0, 0}}}).Get());
    EXPECT_TRUE(favourites->FavouritesOnly());
    const auto time = Make<CFinderRectime>();
    time->LoadCondition(ListOf({{kFinderRecordTimeCondition, Int(3)}}).Get());
    EXPECT_EQ(time->StoredWindow(), 3);
    EXPECT_TRUE(time->WindowButton(3).isChecked());
    // An unknown time window falls back to 0, whereas an unknown gender code leaves the earlier
    // choice in place.
    time->LoadCondition(ListOf({{kFinderRecordTimeCondition, Int(-2)}}).Get());
    EXPECT_EQ(time->StoredWindow(), 0);
  }
}

TEST_F(FinderItemsTest, ATextLoadLogsTheKindAndLengthButNeverTheText) {
  const auto name = Make<CFinderPatientName>(L"Patient name");
  name->LoadCondition(ListOf({{kFinderPatientNameCondition, EncodeFinderText(L"Jane Roe")}}).Get());
  // A one-byte record, too short to be a text, so the log is also checked for the case in which
  // the load takes nothing.
  name->LoadCondition(ListOf({{kFinderPatientNameCondition, Bytes{'J'}}}).Get());
  EXPECT_FALSE(log_->Mentions(L"Jane"));
  EXPECT_TRUE(log_->Mentions(L"patient name"));
  // "Jane Roe" has eight characters. The count leaves out the terminator.
  EXPECT_TRUE(log_->Mentions(L"8 characters"));
}

// Random records over every kind, loaded by every item, must stay within
// their bytes; the sanitizers watch. The items then filter a few clips.
TEST_F(FinderItemsTest, LoadingRandomRecordsIsSafe) {
  // One item of each kind, kept over all rounds, so a load also meets the state that earlier
  // random records have left behind.
  std::vector<std::unique_ptr<CFinderItemView>> items;
  items.push_back(Make<CFinderSpecialLabel>());
  items.push_back(Make<CFinderLabel>());
  items.push_back(Make<CFinderTitle>());
  items.push_back(Make<CFinderRecdate>());
  items.push_back(Make<CFinderRectime>());
  items.push_back(Make<CFinderPath>());
  items.push_back(Make<CFinderComment>());
  items.push_back(Make<CFinderPatientName>());
  items.push_back(Make<CFinderPatientID>());
  items.push_back(Make<CFinderDepartment>());
  items.push_back(Make<CFinderCmbSex>());
  items.push_back(Make<CFinderAge>());
  // Thirteen entries: the twelve kinds above and one that no item answers to. The upper limit 12
  // of the kind distribution below is the last index here, so the two must change together.
  const GUID kinds[] = {kFinderFavouritesCondition,
                        kFinderLabelCondition,
                        kFinderTitleCondition,
                        kFinderRecordDateCondition,
                        kFinderRecordTimeCondition,
                        kFinderPathCondition,
                        kFinderCommentCondition,
                        kFinderPatientNameCondition,
                        kFinderPatientIdCondition,
                        kFinderDepartmentCondition,
                        kFinderSexCondition,
                        kFinderAgeCondition,
                        platform::MakeGuid("00000000-0000-0000-0000-000000000001")};
  // Carries a value for nearly every item to compare, while the plain clip has little more than a
  // title. The filters so meet both present and absent data.
  FinderTestClip patient{L"patient"};
  patient.spec.record = {.title = L"t",
                         .recordDate = Date(2024, 5, 1, 12, 0),
                         .label = kClipLabel2,
                         .medicalTexts = L"m",
                         .sex = 2,
                         .dateOfBirth = Date(1980, 1, 1)};
  const FinderClipSet clips({patient, TitledClip(L"plain", L"x")});

  // A fixed seed, so a failing round comes up again on the next run.
  std::mt19937 random(20240508);
  // Lengths from 0 to 60 fall on both sides of every record size, the longest fixed one being 52
  // bytes. Up to four records give a kind the chance to appear twice in one list.
  std::uniform_int_distribution<int> byte(0, 255), length(0, 60), count(1, 4), kind(0, 12);
  for (int round = 0; round < 1500; ++round) {
    std::vector<Record> records;
    for (int r = count(random); r > 0; --r) {
      Bytes data(static_cast<std::size_t>(length(random)));
      for (BYTE& b : data) b = static_cast<BYTE>(byte(random));
      records.push_back({kinds[kind(random)], std::move(data)});
    }
    const auto list = ListOf(records);
    // Random bytes must still give S_OK, since unusable records are ignored and not reported.
    for (const auto& item : items) ASSERT_EQ(item->LoadCondition(list.Get()), S_OK);
    FinderClipList survivors = clips.List();
    // The items share one list and filter it in turn. Which clips remain is not checked, as it
    // depends on the random conditions.
    for (const auto& item : items) item->FilterClips(survivors);
  }
}

// ---- Condition texts and filtering ----

TEST_F(FinderItemsTest, ConditionTexts) {
  // Labels 1 and 3 get titles before the item is made. The index counts from 0.
  settings_->SetLabelTitle(0, L"Red");
  settings_->SetLabelTitle(2, L"Green");
  const auto label = Make<CFinderLabel>(L"Label");
  EXPECT_EQ(label->GetConditionText(), L"Label : All");
  for (std::size_t b = 0; b < 6; ++b) label->Box(b).setChecked(b == 0 || b == 2);
  label->ApplyControls();
  FinderClipList none;
  label->FilterClips(none);
  // Every marked label adds its title and a comma with a space, so the text ends in ", " as well.
  EXPECT_EQ(label->GetConditionText(), L"Label : Red, Green, ");
  label->Box(5).setChecked(true);
  label->ApplyControls();
  label->FilterClips(none);
  EXPECT_EQ(label->GetConditionText(), L"Label : Red, Green, No label, ");

  const auto age = Make<CFinderAge>(L"Age");
  // The text is read with or without spaces around the dash and takes effect at once, without
  // ApplyControls.
  EXPECT_EQ(age->SetConditionText(L"20-30"), S_OK);
  EXPECT_EQ(age->GetConditionText(), L"Age : 20 years and older 30 years old or younger");
  // Both a missing dash and bounds that are not numbers are refused. The box still holds 20
  // afterwards, so a refused text leaves the item as it was.
  EXPECT_EQ(age->SetConditionText(L"20"), E_FAIL);
  EXPECT_EQ(age->SetConditionText(L"x - y"), E_FAIL);
  EXPECT_EQ(age->LowestBox().text(), QStringLiteral("20"));
  age->LowestBox().clear();
  age->ApplyControls();
  age->FilterClips(none);
  // A part without a bound is left out of the text, not shown as -1.
  EXPECT_EQ(age->GetConditionText(), L"Age : 30 years old or younger");

  const auto date = Make<CFinderRecdate>(L"Recorded");
  date->RangeButton(6).setChecked(true);
  date->FirstDay().setDate(QDate(2024, 5, 1));
  date->LastDay().setDate(QDate(2024, 5, 7));
  date->ApplyControls();
  date->FilterClips(none);
  EXPECT_EQ(date->GetConditionText(), L"Recorded : Period setting (2024/05/01 - 2024/05/07)");
  date->ClearCondition();
  EXPECT_EQ(date->GetConditionText(), L"");

  const auto sex = Make<CFinderCmbSex>(L"Sex");
  EXPECT_EQ(sex->SetConditionText(L"Female"), S_OK);
  EXPECT_EQ(sex->GetConditionText(), L"Sex : Female");
  // The entry is found regardless of case, but the condition text uses the list's own spelling.
  EXPECT_EQ(sex->SetConditionText(L"female"), S_OK);
  EXPECT_EQ(sex->GetConditionText(), L"Sex : Female");
  // A text item cannot be set from a condition text, unlike age and gender.
  EXPECT_EQ(Make<CFinderTitle>()->SetConditionText(L"x"), E_NOTIMPL);
}

TEST_F(FinderItemsTest, FilteringUsesTheStoredConditionNotTheControls) {
  const FinderClipSet clips({TitledClip(L"knee", L"Knee left"), TitledClip(L"hip", L"Hip")});
  const auto title = Make<CFinderTitle>(L"Title");
  title->Edit().setText(QStringLiteral("knee"));
  FinderClipList list = clips.List();
  // Nothing has been stored yet, and an empty text condition lets every clip through. The same
  // list can therefore be used again for the second filtering.
  title->FilterClips(list);
  EXPECT_EQ(clips.Names(list), L"knee,hip");
  EXPECT_EQ(title->GetConditionText(), L"");
  title->ApplyControls();
  title->FilterClips(list);
  EXPECT_EQ(clips.Names(list), L"knee");
  EXPECT_EQ(title->GetConditionText(), L"Title : knee");
}

TEST_F(FinderItemsTest, TheRecordingDateItemReckonsAtTheInjectedClockAndReadsItsPickersWhenFiltering) {
  const FinderClipSet clips({RecordedClip(L"may1at10", Date(2024, 5, 1, 10, 0)),
                             RecordedClip(L"may1at0959", Date(2024, 5, 1, 9, 59)),
                             RecordedClip(L"may8at0959", Date(2024, 5, 8, 9, 59))});
  const auto date = Make<CFinderRecdate>();
  // Range 3 reaches back to a time of day, not to midnight: on 1 May the clip of 10:00 stays and
  // the one of 09:59 is dropped.
  date->RangeButton(3).setChecked(true);
  date->ApplyControls();
  FinderClipList list = clips.List();
  date->FilterClips(list);
  EXPECT_EQ(clips.Names(list), L"may1at10,may8at0959");

  date->RangeButton(6).setChecked(true);
  date->ApplyControls();
  // The pickers are set after ApplyControls and still count, because only the chosen range is
  // stored and the dates are read while filtering. The same day in both covers that whole day, so
  // 09:59 and 10:00 both pass, and 8 May does not.
  date->FirstDay().setDate(QDate(2024, 5, 1));
  date->LastDay().setDate(QDate(2024, 5, 1));
  list = clips.List();
  date->FilterClips(list);
  EXPECT_EQ(clips.Names(list), L"may1at10,may1at0959");
}

TEST_F(FinderItemsTest, AgeFollowsThePlayerSettingAndTheInjectedClock) {
  FinderTestClip born{L"born"};
  // Born on 9 May 2004 and recorded on 9 May 2024, the patient is exactly 20 in the recording. At
  // the test clock, on 8 May 2024, the patient is still 19.
  born.spec.record = {.recordDate = Date(2024, 5, 9, 8, 0), .medicalTexts = L"", .dateOfBirth = Date(2004, 5, 9)};
  const FinderClipSet clips({born});
  const auto age = Make<CFinderAge>();
  age->LowestBox().setText(QStringLiteral("20"));
  age->ApplyControls();
  FinderClipList list = clips.List();
  age->FilterClips(list);
  EXPECT_EQ(clips.Names(list), L"born");
  // From here on the age counts at the clock's day and no longer at the recording, so 19 misses
  // the lower bound of 20. The item is neither applied nor loaded again: it asks for the setting
  // when it filters.
  player_->SetIsAgeAtRecordDate(0);
  list = clips.List();
  age->FilterClips(list);
  EXPECT_EQ(clips.Names(list), L"");
}

// ---- Controls ----

TEST_F(FinderItemsTest, ARightClickOnALabelBoxOpensTheMenuAndTheCommandsMarkTheBoxes) {
  const auto label = Make<CFinderLabel>();
  label->show();
  // The menu does not exist until the first right click asks for it.
  ASSERT_EQ(label->ContextMenu(), nullptr);
  // The click lands on a box and not on the item itself, yet it is the item's menu that must open.
  QTest::mouseClick(&label->Box(2), Qt::RightButton);
  ASSERT_NE(label->ContextMenu(), nullptr);
  EXPECT_TRUE(label->ContextMenu()->isVisible());
  label->ContextMenu()->hide();
  // One command is sent as a message and the other is triggered through the menu's first action,
  // so both ways into the item are covered.
  label->OnMessage(WM_COMMAND, kFinderUnmarkAllLabelsCommand, 0);
  for (std::size_t b = 0; b < 6; ++b) EXPECT_FALSE(label->Box(b).isChecked()) << b;
  EXPECT_EQ(label->GetConditionText(), L"Caption : All");
  label->ContextMenu()->actions().at(0)->trigger();
  for (std::size_t b = 0; b < 6; ++b) EXPECT_TRUE(label->Box(b).isChecked()) << b;
}

// A click on the button's round box, which takes clicks whatever the text's width.
void ClickIndicator(QRadioButton& button) {
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(6, button.height() / 2));
}

TEST_F(FinderItemsTest, PickersFollowTheRangeButtonsButNotAClearing) {
  const auto date = Make<CFinderRecdate>();
  date->show();
  EXPECT_FALSE(date->FirstDay().isEnabled());
  EXPECT_FALSE(date->SingleDay().isEnabled());
  // A new item starts with the day of the test clock, not with today's date.
  EXPECT_EQ(date->SingleDay().date(), QDate(2024, 5, 8));
  // A real click and not setChecked, because the pickers are meant to follow the user's choice.
  ClickIndicator(date->RangeButton(6));
  EXPECT_TRUE(date->FirstDay().isEnabled());
  EXPECT_TRUE(date->LastDay().isEnabled());
  EXPECT_FALSE(date->SingleDay().isEnabled());
  ClickIndicator(date->RangeButton(7));
  EXPECT_FALSE(date->FirstDay().isEnabled());
  EXPECT_TRUE(date->SingleDay().isEnabled());
  date->ClearCondition();
  EXPECT_TRUE(date->RangeButton(0).isChecked());
  // The clearing selects range 0 but does not touch the pickers, so the single day stays enabled
  // as range 7 left it.
  EXPECT_TRUE(date->SingleDay().isEnabled());
}

TEST_F(FinderItemsTest, AgeBoxesTakeDigitsOnly) {
  const auto age = Make<CFinderAge>();
  age->show();
  QTest::keyClicks(&age->LowestBox(), QStringLiteral("2a-5"));
  // The letter and the dash are rejected one by one and the digits around them stay, so "2a-5"
  // leaves 25. A minus sign cannot be typed either.
  EXPECT_EQ(age->LowestBox().text(), QStringLiteral("25"));
  // -1 is the value for "no bound", the same as in the saved record.
  EXPECT_EQ(AgeBoundOf(L""), -1);
  EXPECT_EQ(AgeBoundOf(L"007"), 7);
  // A number too large for an INT stops at the largest one and does not wrap around to a negative
  // value, which would mean no bound.
  EXPECT_EQ(AgeBoundOf(L"99999999999"), INT_MAX);
}

TEST_F(FinderItemsTest, TheFavouritesStarHasItsTenCorners) {
  const auto corners = StarCorners(0, 0, 20, 20);
  // Offsets move half a pixel away from zero, then truncate toward it: the
  // top point's y of -0.5 becomes 0.
  EXPECT_EQ(corners[0], QPoint(10, 0));
  // The corners go round clockwise from the top, with outer points at even indexes and inner ones
  // at odd indexes.
  EXPECT_EQ(corners[1], QPoint(13, 5));
  // With centre 10 and radius 10 the offsets are about 9.51 and -3.09. Moved half a pixel outward
  // they give x = 20.01 and y = 6.41, which truncate to 20 and 6.
  EXPECT_EQ(corners[2], QPoint(20, 6));
  EXPECT_EQ(corners[5], QPoint(10, 15));
  // The lower left point: offsets of about -5.88 and 8.09 give x = 3.62 and y = 18.59, so 3 and 18
  // remain.
  EXPECT_EQ(corners[6], QPoint(3, 18));
}

}  // namespace
