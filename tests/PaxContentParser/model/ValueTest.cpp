// The value kinds of the model, over every property of every class.

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ModelTree.h"

namespace {

// Holds a getter and a setter under one printable name, so a single loop can put properties of
// unrelated classes through the same checks. std::function hides the owning class, and the name
// tells a failing entry from its neighbours.
template <typename Get, typename Set>
struct Property {
  std::string name;
  Get get;
  Set set;
};

using TextProperty = Property<std::function<HRESULT(LPCWSTR*)>, std::function<HRESULT(LPCWSTR)>>;
using IntegerProperty = Property<std::function<HRESULT(LONG*)>, std::function<HRESULT(LONG)>>;
using IntegerByPointerProperty = Property<std::function<HRESULT(LONG*)>, std::function<HRESULT(const LONG*)>>;
using TimeProperty = Property<std::function<HRESULT(SYSTEMTIME*)>, std::function<HRESULT(const SYSTEMTIME*)>>;
using PairProperty = Property<std::function<HRESULT(LONG*, LONG*)>, std::function<HRESULT(LONG, LONG)>>;
using SizeProperty = Property<std::function<HRESULT(SIZE*)>, std::function<HRESULT(SIZE)>>;

// Expands to the brace initialiser of a Property. PROPERTY(t.content, Name) is named
// "t.content.Name" and calls t.content->GetName(value) and t.content->SetName(value). The lambdas
// are generic, so the table's std::function type decides what value is. They capture by reference,
// so a table must not outlive the test body that built it.
#define PROPERTY(object, Name)                                                                                      \
  {                                                                                                                 \
#object "." #Name,                                                                                              \
        [&](auto* value) { return object->Get##Name(value); }, [&](auto value) { return object->Set##Name(value); } \
  }
#define PAIR(object, Name)                                                                        \
  {                                                                                               \
#object "." #Name, [&](LONG* first, LONG* second) { return object->Get##Name(first, second); }, \
        [&](LONG first, LONG second) { return object->Set##Name(first, second); } \
  }

using ModelValues = ModelTreeTest;

TEST_F(ModelValues, TextsStartUnsetTakeEmptyTextAndAreUnsetByNull) {
  ModelTree& t = *tree_;
  const std::vector<TextProperty> texts = {
      PROPERTY(t.content, Name),
      PROPERTY(t.content, UnitName),
      PROPERTY(t.content, ThumbnailFile),
      PROPERTY(t.content, CreatorName),
      PROPERTY(t.content, CreatorVersion),
      PROPERTY(t.update, ModifierName),
      PROPERTY(t.update, ModifierVersion),
      PROPERTY(t.update, Note),
      PROPERTY(t.channel, Name),
      PROPERTY(t.channel, ThumbnailFile),
      PROPERTY(t.movie, ThumbnailFile),
      PROPERTY(t.movie2, Type),
      PROPERTY(t.item, ThumbnailFile),
      PROPERTY(t.item, MovieFile),
      PROPERTY(t.item, Format),
      PROPERTY(t.video, Format),
      PROPERTY(t.video, ScanMode),
      PROPERTY(t.video2, Stereoscopics),
      PROPERTY(t.audio, Format),
      PROPERTY(t.mark, Type),
      PROPERTY(t.markItem, MarkFile),
      PROPERTY(t.markItem, Format),
      PROPERTY(t.markItem, Quality),
      PROPERTY(t.markItem2, StereoImageType),
      PROPERTY(t.markItem4, MarkComment),
      PROPERTY(t.common, Place),
      PROPERTY(t.comment, Author),
      PROPERTY(t.comment, Comment),
      PROPERTY(t.medical, PatientID),
      PROPERTY(t.medical, PatientNameKana),
      PROPERTY(t.medical, PatientName),
      PROPERTY(t.medical, Department),
      PROPERTY(t.medical, OrderID),
      PROPERTY(t.medical, DiseaseName),
      PROPERTY(t.medical, SurgicalItem),
      PROPERTY(t.medical, SurgicalSite),
      PROPERTY(t.medical, OperativeProcedure),
      PROPERTY(t.medical, OperationRoom),
      PROPERTY(t.dicom, RequestedProcedureID),
      PROPERTY(t.dicom, RequestedProcedureDescription),
      PROPERTY(t.dicom, StudyInstanceUID),
      PROPERTY(t.dicom, AccessionNumber),
      PROPERTY(t.dicom, RequestingPhysician),
      PROPERTY(t.dicom, ReferringPhysicianName),
      PROPERTY(t.dicom, PatientName),
      PROPERTY(t.dicom, PatientID),
      PROPERTY(t.dicom, PatientBirthDate),
      PROPERTY(t.dicom, PatientSex),
      PROPERTY(t.dicom, PatientWeight),
      PROPERTY(t.dicom, PatientState),
      PROPERTY(t.dicom, PregnancyStatus),
      PROPERTY(t.dicom, MedicalAlerts),
      PROPERTY(t.dicom, Allergies),
      PROPERTY(t.dicom, SpecialNeeds),
      PROPERTY(t.step, ScheduledStationAETitle),
      PROPERTY(t.step, ScheduledProcedureStepStartDate),
      PROPERTY(t.step, ScheduledProcedureStepStartTime),
      PROPERTY(t.step, Modality),
      PROPERTY(t.step, ScheduledPerformingPhysicianName),
      PROPERTY(t.step, ScheduledProcedureStepDescription),
      PROPERTY(t.step, ScheduledStationName),
      PROPERTY(t.step, ScheduledProcedureStepLocation),
      PROPERTY(t.step, ScheduledProcedureStepID),
  };
  // Properties that share a name on different objects (the patient name of
  // the medical and of the DICOM information) stay apart: each is set to
  // its own text and checked after all were set.
  for (size_t i = 0; i < texts.size(); ++i) {
    const auto& text = texts[i];
    SCOPED_TRACE(text.name);
    // The pointer starts on a known literal, so the check after the failed get shows that a getter
    // without a value leaves the caller's variable alone instead of clearing it.
    LPCWSTR value = L"untouched";
    EXPECT_EQ(text.get(&value), E_FAIL);
    EXPECT_STREQ(value, L"untouched");
    // Empty text is a value of its own: the getter answers S_OK with an empty text, where null
    // below takes the property back to E_FAIL.
    ASSERT_EQ(text.set(L""), S_OK);
    ASSERT_EQ(text.get(&value), S_OK);
    EXPECT_STREQ(value, L"");
    ASSERT_EQ(text.set(nullptr), S_OK);
    EXPECT_EQ(text.get(&value), E_FAIL);
    // The index makes each text different. The wide string is a temporary that dies at the end of
    // this statement, so the second loop relies on the setter having kept its own copy.
    ASSERT_EQ(text.set((L"患者 " + std::to_wstring(i)).c_str()), S_OK);
  }
  // This has to be a second loop: two properties sharing one store would still pass a check made
  // right after each set, but here the earlier one would come back with the later one's index.
  for (size_t i = 0; i < texts.size(); ++i) {
    LPCWSTR value = nullptr;
    ASSERT_EQ(texts[i].get(&value), S_OK) << texts[i].name;
    EXPECT_EQ(std::wstring(value), L"患者 " + std::to_wstring(i)) << texts[i].name;
  }
}

TEST_F(ModelValues, TimesStartUnsetKeepTheWholeRecordAndLocalAndUtcStayApart) {
  ModelTree& t = *tree_;
  // Each local time comes before its UTC twin, so the UTC one is checked
  // unset after the local one was set.
  const std::vector<TimeProperty> times = {
      PROPERTY(t.content, StartTime),   PROPERTY(t.content2, StartTimeUTC), PROPERTY(t.content, EndTime),
      PROPERTY(t.content2, EndTimeUTC), PROPERTY(t.update, Time),           PROPERTY(t.update2, TimeUTC),
      PROPERTY(t.item, Time),           PROPERTY(t.item4, TimeUTC),         PROPERTY(t.section, Time),
      PROPERTY(t.section2, TimeUTC),    PROPERTY(t.markItem, Time),         PROPERTY(t.markItem5, TimeUTC),
      PROPERTY(t.comment, Time),        PROPERTY(t.comment2, TimeUTC),      PROPERTY(t.medical, DateOfBirth),
  };
  for (const auto& time : times) {
    SCOPED_TRACE(time.name);
    // All eight fields start at 1 and the stored record below differs from that in each of them,
    // so a getter that fills only part of the record, or writes while failing, shows up.
    SYSTEMTIME value{1, 1, 1, 1, 1, 1, 1, 1};
    const SYSTEMTIME untouched = value;
    EXPECT_EQ(time.get(&value), E_FAIL);
    EXPECT_EQ(value, untouched);
    // SYSTEMTIME orders its fields year, month, day of week, day, so this is Thursday 29 February
    // 2024 at 23:59:58.999. A store that dropped the weekday, rounded to seconds or shifted the
    // time zone would change it.
    const SYSTEMTIME stored{2024, 2, 4, 29, 23, 59, 58, 999};
    ASSERT_EQ(time.set(&stored), S_OK);
    ASSERT_EQ(time.get(&value), S_OK);
    EXPECT_EQ(value, stored) << "the record comes back whole, time of day and milliseconds included";
  }
  for (const auto& time : times) {
    ASSERT_EQ(time.set(nullptr), S_OK);
    SYSTEMTIME value{};
    EXPECT_EQ(time.get(&value), E_FAIL) << time.name;
  }
}

TEST_F(ModelValues, IntegersStartUnsetAndStaySetOnceSet) {
  ModelTree& t = *tree_;
  const std::vector<IntegerProperty> integers = {
      PROPERTY(t.channel2, MainChannelID),
      PROPERTY(t.item, Duration),
      PROPERTY(t.item, FrameCount),
      PROPERTY(t.video, BitRate),
      PROPERTY(t.audio, BitRate),
      PROPERTY(t.audio, ChannelNum),
      PROPERTY(t.audio, SamplingBit),
      PROPERTY(t.audio, SamplingRate),
      PROPERTY(t.link, TimeOffset),
      PROPERTY(t.link, FrameOffset),
      PROPERTY(t.link2, SectionIndex),
      PROPERTY(t.link2, SectionTimeOffset),
      PROPERTY(t.link2, SectionFrameOffset),
      PROPERTY(t.link2, LinkedMovieStatus),
  };
  for (const auto& integer : integers) {
    SCOPED_TRACE(integer.name);
    LONG value = 77;
    EXPECT_EQ(integer.get(&value), E_FAIL);
    EXPECT_EQ(value, 77);
    // The list holds 0 and -1, the numbers most easily mistaken for a missing value, and both ends
    // of the int range. Each must read back with S_OK, so none of them can double as the mark for
    // unset.
    for (LONG stored : {0, -1, 3, INT_MIN, INT_MAX}) {
      ASSERT_EQ(integer.set(stored), S_OK);
      ASSERT_EQ(integer.get(&value), S_OK);
      EXPECT_EQ(value, stored);
    }
  }
}

TEST_F(ModelValues, NumbersGivenAtCreationCanBeOverwritten) {
  ModelTree& t = *tree_;
  struct Case {
    IntegerProperty property;
    LONG initial;
  };
  // The content's id is read from the tree because it has no fixed number here, unlike the entries
  // with a literal 0 or 1. The read has to come before the loop, which overwrites the id with -1.
  LONG contentId = 0;
  ASSERT_EQ(t.content->GetId(&contentId), S_OK);
  const std::vector<Case> cases = {
      {PROPERTY(t.content, Id), contentId},
      {PROPERTY(t.channel, Id), 1},
      {PROPERTY(t.movie, Id), 1},
      {PROPERTY(t.movie, MultiSaveID), 0},
      {PROPERTY(t.item, Index), 1},
      {PROPERTY(t.section, Index), 1},
      {PROPERTY(t.mark, Id), 1},
      {PROPERTY(t.mark, MultiSaveID), 0},
      {PROPERTY(t.markItem, Index), 1},
      {PROPERTY(t.step, Index), 1},
      {PROPERTY(t.additional2, Encryption), 0},
  };
  for (const auto& [property, initial] : cases) {
    SCOPED_TRACE(property.name);
    LONG value = 0;
    // Unlike the integers of the test above, these answer S_OK before any setter has run, since
    // the objects got their numbers when they were made.
    ASSERT_EQ(property.get(&value), S_OK);
    EXPECT_EQ(value, initial);
    ASSERT_EQ(property.set(-1), S_OK);
    ASSERT_EQ(property.get(&value), S_OK);
    EXPECT_EQ(value, -1);
  }
  ASSERT_EQ(t.additional2->SetEncryption(5), S_OK);
  LONG mode = 0;
  ASSERT_EQ(t.additional2->GetEncryption(&mode), S_OK);
  EXPECT_EQ(mode, 5) << "a protection mode the file format does not know is kept";
}

TEST_F(ModelValues, IntegersSetByPointerAreUnsetByNull) {
  ModelTree& t = *tree_;
  // These setters take a const LONG*, which lets a number be cleared like a text: a pointer to a
  // value sets it and null unsets it. A setter taking a plain LONG has no such way back.
  const std::vector<IntegerByPointerProperty> integers = {PROPERTY(t.medical, Sex), PROPERTY(t.common, StoragePeriod),
                                                          PROPERTY(t.markItem4, MarkType)};
  for (const auto& integer : integers) {
    SCOPED_TRACE(integer.name);
    LONG value = 77;
    EXPECT_EQ(integer.get(&value), E_FAIL);
    EXPECT_EQ(value, 77);
    const LONG stored = 7;
    ASSERT_EQ(integer.set(&stored), S_OK);
    ASSERT_EQ(integer.get(&value), S_OK);
    EXPECT_EQ(value, 7);
    ASSERT_EQ(integer.set(nullptr), S_OK);
    EXPECT_EQ(integer.get(&value), E_FAIL);
  }
}

TEST_F(ModelValues, PairsAreSetAndReadTogether) {
  ModelTree& t = *tree_;
  // One call carries both numbers, so neither can be set without the other; the getter likewise
  // fails or succeeds for the two at once.
  const std::vector<PairProperty> pairs = {PAIR(t.section, InOutTime), PAIR(t.section, InOutFrame),
                                           PAIR(t.link, IdAndIndex)};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.name);
    LONG first = 11;
    LONG second = 22;
    EXPECT_EQ(pair.get(&first, &second), E_FAIL);
    EXPECT_EQ(first, 11);
    EXPECT_EQ(second, 22);
    // Two different numbers would show a swap of first and second, and the negative one shows that
    // -1 is stored like any other number.
    ASSERT_EQ(pair.set(5, -1), S_OK);
    ASSERT_EQ(pair.get(&first, &second), S_OK);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, -1);
  }

  // A SIZE is a pair too, but it travels as one struct, so PROPERTY fits. The rules are the same:
  // unset at first, then both parts come back together.
  const std::vector<SizeProperty> sizes = {PROPERTY(t.video, Size), PROPERTY(t.video, AspectRatio),
                                           PROPERTY(t.markItem, Size)};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.name);
    SIZE value{3, 4};
    EXPECT_EQ(size.get(&value), E_FAIL);
    EXPECT_EQ(value, (SIZE{3, 4}));
    ASSERT_EQ(size.set(SIZE{1920, 1080}), S_OK);
    ASSERT_EQ(size.get(&value), S_OK);
    EXPECT_EQ(value.cx, 1920);
    EXPECT_EQ(value.cy, 1080);
  }
}

TEST_F(ModelValues, FrameRateIsStoredExactly) {
  double rate = 0;
  EXPECT_EQ(tree_->video->GetFrameRate(&rate), E_FAIL);
  // Close to 30000 / 1001. The comparison below is exact rather than within a tolerance, so a
  // setter that rounded to 29.97 or went through float would fail.
  const double ntsc = 29.97002997002997;
  ASSERT_EQ(tree_->video->SetFrameRate(ntsc), S_OK);
  ASSERT_EQ(tree_->video->GetFrameRate(&rate), S_OK);
  EXPECT_EQ(rate, ntsc);
  // A value that is no rate would be saved as a text that no load reads.
  for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    // NaN and both infinities are refused with E_INVALIDARG, and the read that follows checks that
    // the refusal changed nothing: the rate set before the loop is still there.
    EXPECT_EQ(tree_->video->SetFrameRate(bad), E_INVALIDARG) << bad;
    ASSERT_EQ(tree_->video->GetFrameRate(&rate), S_OK);
    EXPECT_EQ(rate, ntsc);
  }
}

TEST_F(ModelValues, CredentialsAlwaysExistAndRefuseNull) {
  ModelTree& t = *tree_;
  // User names and passwords differ from the other texts in two ways: they read as empty text with
  // S_OK before any set, and null is an error instead of a way to unset them.
  const std::vector<TextProperty> credentials = {
      PROPERTY(t.channel3, UserName), PROPERTY(t.channel3, Password),  PROPERTY(t.item2, UserName),
      PROPERTY(t.item2, Password),    PROPERTY(t.markItem3, UserName), PROPERTY(t.markItem3, Password),
  };
  for (const auto& credential : credentials) {
    SCOPED_TRACE(credential.name);
    LPCWSTR value = nullptr;
    ASSERT_EQ(credential.get(&value), S_OK);
    EXPECT_STREQ(value, L"");
    ASSERT_EQ(credential.set(L"secret"), S_OK);
    // A null used to be stored and crashed the file writer later.
    EXPECT_EQ(credential.set(nullptr), E_POINTER);
    ASSERT_EQ(credential.get(&value), S_OK);
    EXPECT_STREQ(value, L"secret");
  }
}

TEST_F(ModelValues, GettersRefuseANullOutArgument) {
  ModelTree& t = *tree_;
  // The name has not been set here, so a getter that looked at its value first would answer E_FAIL
  // as in the first test. E_POINTER shows that the argument is checked before the state.
  EXPECT_EQ(t.content->GetName(nullptr), E_POINTER);
  EXPECT_EQ(t.content->GetId(nullptr), E_POINTER);
  EXPECT_EQ(t.channel3->GetUserName(nullptr), E_POINTER);
  EXPECT_EQ(t.section->GetInOutTime(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(t.item->GetVideo(nullptr), E_POINTER);
  EXPECT_EQ(document_->GetContent(nullptr), E_POINTER);
}

}  // namespace
