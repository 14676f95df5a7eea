// The DICOM information of a clip: its fields, its list of scheduled
// procedure steps and its copies.

#include <string>
#include <utility>
#include <vector>

#include "ClipTestObjects.h"
#include "ConcurrentChange.h"

namespace {

using Step = IYolClipDicomScheduledProcedureStepSequence;

// Pairs a getter and setter as member pointers, so one loop can drive a whole interface. The name
// serves both as the failure message and as part of the value written, which makes the values
// differ from field to field.
template <typename I>
struct TextField {
  const char* name;
  LPCWSTR (I::*get)();
  HRESULT (I::*set)(LPCWSTR);
};

// DICOM_FIELD(PatientID) becomes "PatientID" with &IYolClipDicomInfo::GetPatientID and
// SetPatientID, so name and methods cannot drift apart. A field is covered by these tests only if
// it has a line in the table.
#define DICOM_FIELD(Name) \
  { #Name, &IYolClipDicomInfo::Get##Name, &IYolClipDicomInfo::Set##Name }
const TextField<IYolClipDicomInfo> kDicomFields[] = {
    DICOM_FIELD(RequestedProcedureID),
    DICOM_FIELD(RequestedProcedureDescription),
    DICOM_FIELD(StudyInstanceUID),
    DICOM_FIELD(AccessionNumber),
    DICOM_FIELD(RequestingPhysician),
    DICOM_FIELD(ReferringPhysicianName),
    DICOM_FIELD(PatientName),
    DICOM_FIELD(PatientID),
    DICOM_FIELD(PatientBirthDate),
    DICOM_FIELD(PatientSex),
    DICOM_FIELD(PatientWeight),
    DICOM_FIELD(PatientState),
    DICOM_FIELD(PregnancyStatus),
    DICOM_FIELD(MedicalAlerts),
    DICOM_FIELD(Allergies),
    DICOM_FIELD(SpecialNeeds),
};
#undef DICOM_FIELD

#define STEP_FIELD(Name) \
  { #Name, &Step::Get##Name, &Step::Set##Name }
const TextField<Step> kStepFields[] = {
    STEP_FIELD(ScheduledStationAETitle),
    STEP_FIELD(ScheduledProcedureStepStartDate),
    STEP_FIELD(ScheduledProcedureStepStartTime),
    STEP_FIELD(Modality),
    STEP_FIELD(ScheduledPerformingPhysicianName),
    STEP_FIELD(ScheduledProcedureStepDescription),
    STEP_FIELD(ScheduledStationName),
    STEP_FIELD(ScheduledProcedureStepLocation),
    STEP_FIELD(ScheduledProcedureStepID),
};
#undef STEP_FIELD

// Widens char by char, which is enough for the plain ASCII names the macros produce.
std::wstring Wide(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

// Writes prefix plus field name: with "v " the patient's ID becomes "v PatientID". The setters'
// results are not looked at here; a test notices a refused value when it reads the texts back.
template <typename I, std::size_t N>
void Fill(I& object, const TextField<I> (&fields)[N], const std::wstring& prefix) {
  for (const auto& field : fields) (object.*field.set)((prefix + Wide(field.name)).c_str());
}

// The getters hand out bare pointers, so the texts are copied and stay comparable after the
// object's fields are changed.
template <typename I, std::size_t N>
std::vector<std::wstring> Texts(I& object, const TextField<I> (&fields)[N]) {
  std::vector<std::wstring> texts;
  for (const auto& field : fields) texts.emplace_back((object.*field.get)());
  return texts;
}

// The step is made by the DICOM object but not yet in its list; the caller adds it where the test
// needs that.
ComPtr<Step> NewStep(IYolClipDicomInfo& dicom, const std::wstring& prefix) {
  ComPtr<Step> step;
  EXPECT_EQ(dicom.CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf()), S_OK);
  Fill(*step, kStepFields, prefix);
  return step;
}

// Returns the listed object itself, not a copy, so comparing two results tells whether two
// positions or two lists share one step.
ComPtr<Step> StepAt(IYolClipDicomInfo& dicom, LONG index) {
  ComPtr<Step> step;
  EXPECT_EQ(dicom.GetScheduledProcedureStepSequence(index, step.ReleaseAndGetAddressOf()), S_OK);
  return step;
}

TEST(ClipDicomInfo, NewObjectIsEmpty) {
  const auto dicom = NewDicomInfo();
  EXPECT_EQ(dicom->GetScheduledProcedureStepSequenceCount(), 0);
  Step* step = nullptr;
  EXPECT_EQ(dicom->GetScheduledProcedureStepSequence(0, &step), E_INVALIDARG);
  EXPECT_EQ(dicom->GetScheduledProcedureStepSequence(-1, &step), E_INVALIDARG);
  EXPECT_EQ(step, nullptr);
  for (const auto& field : kDicomFields) EXPECT_STREQ(((*dicom).*field.get)(), L"") << field.name;
  ComPtr<Step> fresh;
  ASSERT_EQ(dicom->CreateScheduledProcedureStepSequence(fresh.ReleaseAndGetAddressOf()), S_OK);
  for (const auto& field : kStepFields) EXPECT_STREQ(((*fresh).*field.get)(), L"") << field.name;
}

TEST(ClipDicomInfo, EachTextFieldKeepsItsOwnValueAndNullEmptiesIt) {
  const auto dicom = NewDicomInfo();
  Fill(*dicom, kDicomFields, L"v ");
  const auto step = NewStep(*dicom, L"s ");
  // Both sets are read before the loops start emptying fields. Had two fields shared storage, the
  // later write would show under the earlier name: PatientName would read "v PatientID".
  const auto dicomTexts = Texts(*dicom, kDicomFields);
  const auto stepTexts = Texts(*step, kStepFields);
  for (std::size_t i = 0; i < std::size(kDicomFields); ++i) {
    const auto& field = kDicomFields[i];
    EXPECT_EQ(dicomTexts[i], L"v " + Wide(field.name));
    EXPECT_EQ(((*dicom).*field.set)(nullptr), S_OK);
    EXPECT_STREQ(((*dicom).*field.get)(), L"") << field.name;
  }
  for (std::size_t i = 0; i < std::size(kStepFields); ++i) {
    const auto& field = kStepFields[i];
    EXPECT_EQ(stepTexts[i], L"s " + Wide(field.name));
    EXPECT_EQ(((*step).*field.set)(nullptr), S_OK);
    EXPECT_STREQ(((*step).*field.get)(), L"") << field.name;
  }
}

TEST(ClipDicomInfo, StepListKeepsTheOrderOfAppending) {
  const auto dicom = NewDicomInfo();
  const auto first = NewStep(*dicom, L"1 ");
  const auto second = NewStep(*dicom, L"2 ");
  EXPECT_EQ(dicom->GetScheduledProcedureStepSequenceCount(), 0) << "a created step is not listed";
  // The count before listing is the baseline, so the checks below measure only the references the
  // list takes: one for each time the step is listed.
  const ULONG alone = References(first.Get());

  ASSERT_EQ(dicom->AddScheduledProcedureStepSequence(first.Get()), S_OK);
  ASSERT_EQ(dicom->AddScheduledProcedureStepSequence(second.Get()), S_OK);
  ASSERT_EQ(dicom->AddScheduledProcedureStepSequence(first.Get()), S_OK);
  EXPECT_EQ(dicom->GetScheduledProcedureStepSequenceCount(), 3);
  EXPECT_EQ(References(first.Get()), alone + 2);

  // Only the first match goes: first, second, first becomes second, first. The step stays alive
  // and listed through its remaining entry.
  EXPECT_EQ(dicom->RemoveScheduledProcedureStepSequence(first.Get()), S_OK);
  EXPECT_EQ(References(first.Get()), alone + 1);
  ASSERT_EQ(dicom->GetScheduledProcedureStepSequenceCount(), 2);
  EXPECT_EQ(StepAt(*dicom, 0), second);
  EXPECT_EQ(StepAt(*dicom, 1), first);

  const auto stranger = NewStep(*dicom, L"x ");
  EXPECT_EQ(dicom->RemoveScheduledProcedureStepSequence(stranger.Get()), S_FALSE);
  EXPECT_EQ(dicom->GetScheduledProcedureStepSequenceCount(), 2);
  EXPECT_EQ(dicom->AddScheduledProcedureStepSequence(nullptr), E_POINTER);
}

TEST(ClipDicomInfo, CloneOwnsCopiesOfTheSteps) {
  const auto source = NewDicomInfo();
  Fill(*source, kDicomFields, L"v ");
  // The temporary pointer from NewStep is gone after this statement, so from here on the list's
  // own reference keeps the step alive.
  ASSERT_EQ(source->AddScheduledProcedureStepSequence(NewStep(*source, L"1 ").Get()), S_OK);
  ASSERT_EQ(source->AddScheduledProcedureStepSequence(NewStep(*source, L"2 ").Get()), S_OK);

  ComPtr<IYolClipDicomInfo> clone;
  ASSERT_EQ(source->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_NE(clone, source);
  EXPECT_EQ(Texts(*clone, kDicomFields), Texts(*source, kDicomFields));
  ASSERT_EQ(clone->GetScheduledProcedureStepSequenceCount(), 2);
  for (LONG index = 0; index < 2; ++index) {
    const auto copied = StepAt(*clone, index);
    const auto original = StepAt(*source, index);
    EXPECT_NE(copied, original);
    EXPECT_EQ(Texts(*copied, kStepFields), Texts(*original, kStepFields));
  }
  // If the lists shared their steps, this change would reach the source, whose first step must
  // still read "1 Modality".
  ASSERT_EQ(StepAt(*clone, 0)->SetModality(L"changed"), S_OK);
  EXPECT_STREQ(StepAt(*source, 0)->GetModality(), L"1 Modality");
}

TEST(ClipDicomInfo, CopyAppendsBehindTheDestinationsSteps) {
  const auto source = NewDicomInfo();
  ASSERT_EQ(source->AddScheduledProcedureStepSequence(NewStep(*source, L"copied ").Get()), S_OK);
  const auto destination = NewDicomInfo();
  const auto own = NewStep(*destination, L"own ");
  ASSERT_EQ(destination->AddScheduledProcedureStepSequence(own.Get()), S_OK);

  // The step already in the destination must remain the same object at position 0, with the copied
  // one placed after it.
  ASSERT_EQ(source->CopyTo(destination.Get()), S_OK);
  ASSERT_EQ(destination->GetScheduledProcedureStepSequenceCount(), 2);
  EXPECT_EQ(StepAt(*destination, 0), own);
  EXPECT_STREQ(StepAt(*destination, 1)->GetModality(), L"copied Modality");
}

// Source and destination are one list that grows while it is copied. A copy that kept reading up
// to the current end would never finish; the steps present at the start must be the only ones
// appended, so two become four.
TEST(ClipDicomInfo, CopyOntoItselfAppendsEachStepOnce) {
  const auto dicom = NewDicomInfo();
  ASSERT_EQ(dicom->AddScheduledProcedureStepSequence(NewStep(*dicom, L"1 ").Get()), S_OK);
  ASSERT_EQ(dicom->AddScheduledProcedureStepSequence(NewStep(*dicom, L"2 ").Get()), S_OK);
  ASSERT_EQ(dicom->CopyTo(dicom.Get()), S_OK);
  ASSERT_EQ(dicom->GetScheduledProcedureStepSequenceCount(), 4);
  const wchar_t* const modalities[] = {L"1 Modality", L"2 Modality", L"1 Modality", L"2 Modality"};
  for (LONG index = 0; index < 4; ++index) EXPECT_STREQ(StepAt(*dicom, index)->GetModality(), modalities[index]);
  EXPECT_NE(StepAt(*dicom, 2), StepAt(*dicom, 0));
}

// A destination that runs a hook when the copy writes its first text.
class HookedDicomInfo final : public CClipDicomInfo {
 public:
  std::function<void()> onFirstText;
  HRESULT SetRequestedProcedureID(LPCWSTR value) noexcept override {
    // The hook is taken out before it runs, so it fires once even if this setter is called again.
    // The method is noexcept, so an exception from the hook would end the process.
    if (onFirstText) std::exchange(onFirstText, nullptr)();
    return CClipDicomInfo::SetRequestedProcedureID(value);
  }
};

// The hook changes the source from within the copy, once the destination is receiving its first
// text but before it has SpecialNeeds. A copy that read each field just before writing it could
// pick up "after"; the expected "before" shows that the values belong to the state at the start.
TEST(ClipDicomInfo, CopyIsOneStateOfTheSource) {
  const auto source = NewDicomInfo();
  ASSERT_EQ(source->SetSpecialNeeds(L"before"), S_OK);
  IYolClipDicomInfo* made = nullptr;
  ASSERT_EQ((platform::CreateComObject<HookedDicomInfo>(&made, platform::NoInit{})), S_OK);
  const auto destination = ComPtr<IYolClipDicomInfo>::Adopt(made);

  ConcurrentChange change([&] { EXPECT_EQ(source->SetSpecialNeeds(L"after"), S_OK); });
  static_cast<HookedDicomInfo*>(made)->onFirstText = [&] { change.StartAndWait(); };
  ASSERT_EQ(source->CopyTo(destination.Get()), S_OK);
  // The change may not be able to finish until the copy has ended, so the source's new text is
  // checked only after this join.
  change.Join();
  EXPECT_STREQ(destination->GetSpecialNeeds(), L"before");
  EXPECT_STREQ(source->GetSpecialNeeds(), L"after");
}

}  // namespace
