/*
 * Stores the DICOM worklist data of a patient and a requested procedure as texts, together with an
 * ordered list of scheduled procedure steps. A step is made by one call, filled by the caller
 * through its own setters and then put in the list by another. The text methods pass straight to
 * HdpGetText and HdpSetText on a field of their own, so setting one leaves the others as they
 * were.
 */
#include "PaxContentParser/model/CDicomInfo.h"

#include "PaxContentParser/model/CDicomScheduledProcedureStepSequence.h"
#include "platform/com/Boundary.h"

HRESULT CDicomInfo::Create(IHdpDicomInfo** out) noexcept {
  // NoInit stands where other classes pass a creation step: the fields start out empty by
  // themselves, so nothing has to run after construction.
  return platform::CreateComObject<CDicomInfo>(out, platform::NoInit{});
}

LONG CDicomInfo::GetScheduledProcedureStepSequenceCount() noexcept { return steps_.Count(); }
// Positions run from 0 to the count less one. A negative index turns into a huge unsigned number
// and fails the same test: with two steps, both 2 and -1 give E_INVALIDARG. The index is tested
// before the out pointer.
HRESULT CDicomInfo::GetScheduledProcedureStepSequence(LONG index,
                                                      IHdpDicomScheduledProcedureStepSequence** step) noexcept {
  return steps_.Get(index, step);
}
HRESULT CDicomInfo::CreateScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence** step) noexcept {
  // The number given to a step starts at 1 while list positions start at 0, so the first step
  // made, if added first, has index 1 at position 0. A number is used up even when the step is
  // never added or cannot be made.
  return CDicomScheduledProcedureStepSequence::Create(step, ++stepCounter_);
}
// Null is refused with E_POINTER. The same step may be added twice and then counts twice.
HRESULT CDicomInfo::AddScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence* step) noexcept {
  return steps_.Add(step);
}
// Finds the step by pointer, not by its contents, and takes out the first match only. A step that
// is not in the list gives S_FALSE, which passes SUCCEEDED, so a caller that must know compares
// with S_OK. Later steps move down one position.
HRESULT CDicomInfo::RemoveScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence* step) noexcept {
  return steps_.Remove(step);
}

HRESULT CDicomInfo::GetRequestedProcedureID(LPCWSTR* value) noexcept {
  return HdpGetText(requestedProcedureID_, value);
}
// The setters allocate inside HdpSetText, which turns a refused allocation into E_OUTOFMEMORY;
// that is what lets them be noexcept without a guard here.
HRESULT CDicomInfo::SetRequestedProcedureID(LPCWSTR value) noexcept { return HdpSetText(requestedProcedureID_, value); }
HRESULT CDicomInfo::GetRequestedProcedureDescription(LPCWSTR* value) noexcept {
  return HdpGetText(requestedProcedureDescription_, value);
}
HRESULT CDicomInfo::SetRequestedProcedureDescription(LPCWSTR value) noexcept {
  return HdpSetText(requestedProcedureDescription_, value);
}
HRESULT CDicomInfo::GetStudyInstanceUID(LPCWSTR* value) noexcept { return HdpGetText(studyInstanceUID_, value); }
HRESULT CDicomInfo::SetStudyInstanceUID(LPCWSTR value) noexcept { return HdpSetText(studyInstanceUID_, value); }
HRESULT CDicomInfo::GetAccessionNumber(LPCWSTR* value) noexcept { return HdpGetText(accessionNumber_, value); }
HRESULT CDicomInfo::SetAccessionNumber(LPCWSTR value) noexcept { return HdpSetText(accessionNumber_, value); }
HRESULT CDicomInfo::GetRequestingPhysician(LPCWSTR* value) noexcept { return HdpGetText(requestingPhysician_, value); }
HRESULT CDicomInfo::SetRequestingPhysician(LPCWSTR value) noexcept { return HdpSetText(requestingPhysician_, value); }
HRESULT CDicomInfo::GetReferringPhysicianName(LPCWSTR* value) noexcept {
  return HdpGetText(referringPhysicianName_, value);
}
HRESULT CDicomInfo::SetReferringPhysicianName(LPCWSTR value) noexcept {
  return HdpSetText(referringPhysicianName_, value);
}
HRESULT CDicomInfo::GetPatientName(LPCWSTR* value) noexcept { return HdpGetText(patientName_, value); }
HRESULT CDicomInfo::SetPatientName(LPCWSTR value) noexcept { return HdpSetText(patientName_, value); }
HRESULT CDicomInfo::GetPatientID(LPCWSTR* value) noexcept { return HdpGetText(patientID_, value); }
HRESULT CDicomInfo::SetPatientID(LPCWSTR value) noexcept { return HdpSetText(patientID_, value); }
HRESULT CDicomInfo::GetPatientBirthDate(LPCWSTR* value) noexcept { return HdpGetText(patientBirthDate_, value); }
// The date is kept as the text it came as. Nothing here parses it or checks its form, so code that
// needs a real date has to convert it.
HRESULT CDicomInfo::SetPatientBirthDate(LPCWSTR value) noexcept { return HdpSetText(patientBirthDate_, value); }
HRESULT CDicomInfo::GetPatientSex(LPCWSTR* value) noexcept { return HdpGetText(patientSex_, value); }
HRESULT CDicomInfo::SetPatientSex(LPCWSTR value) noexcept { return HdpSetText(patientSex_, value); }
HRESULT CDicomInfo::GetPatientWeight(LPCWSTR* value) noexcept { return HdpGetText(patientWeight_, value); }
// The weight is a text as well, with no unit or number format applied here.
HRESULT CDicomInfo::SetPatientWeight(LPCWSTR value) noexcept { return HdpSetText(patientWeight_, value); }
HRESULT CDicomInfo::GetPatientState(LPCWSTR* value) noexcept { return HdpGetText(patientState_, value); }
HRESULT CDicomInfo::SetPatientState(LPCWSTR value) noexcept { return HdpSetText(patientState_, value); }
HRESULT CDicomInfo::GetPregnancyStatus(LPCWSTR* value) noexcept { return HdpGetText(pregnancyStatus_, value); }
HRESULT CDicomInfo::SetPregnancyStatus(LPCWSTR value) noexcept { return HdpSetText(pregnancyStatus_, value); }
HRESULT CDicomInfo::GetMedicalAlerts(LPCWSTR* value) noexcept { return HdpGetText(medicalAlerts_, value); }
HRESULT CDicomInfo::SetMedicalAlerts(LPCWSTR value) noexcept { return HdpSetText(medicalAlerts_, value); }
HRESULT CDicomInfo::GetAllergies(LPCWSTR* value) noexcept { return HdpGetText(allergies_, value); }
HRESULT CDicomInfo::SetAllergies(LPCWSTR value) noexcept { return HdpSetText(allergies_, value); }
HRESULT CDicomInfo::GetSpecialNeeds(LPCWSTR* value) noexcept { return HdpGetText(specialNeeds_, value); }
HRESULT CDicomInfo::SetSpecialNeeds(LPCWSTR value) noexcept { return HdpSetText(specialNeeds_, value); }
