/*
 * Holds the DICOM data of one examination: request, study and patient texts, and a list of
 * scheduled procedure steps. The texts are stored separately through the Hdp text helpers. Steps
 * are made here with a running number, filled in by the caller and then added to the list.
 */
#include "PaxContentParser/model/CDicomInfo.h"

#include "PaxContentParser/model/CDicomScheduledProcedureStepSequence.h"

// Needs no initialiser: the texts and the step list start from their default state and the counter
// starts at 0.
HRESULT CDicomInfo::Create(IHdpDicomInfo** out) {
  return platform::CreateComObject<CDicomInfo>(out, platform::NoInit{});
}

LONG CDicomInfo::GetScheduledProcedureStepSequenceCount() { return steps_.Count(); }
// The index is a place in the list. It need not agree with the number a step was created with, for
// steps can be removed and their numbers changed.
HRESULT CDicomInfo::GetScheduledProcedureStepSequence(LONG index, IHdpDicomScheduledProcedureStepSequence** step) {
  return steps_.Get(index, step);
}
// Gives the first step the number 1, the next one 2, and so on. The step is not in the list yet,
// so GetScheduledProcedureStepSequenceCount stays the same until it is added.
HRESULT CDicomInfo::CreateScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence** step) {
  return CDicomScheduledProcedureStepSequence::Create(step, ++stepCounter_);
}
HRESULT CDicomInfo::AddScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence* step) {
  return steps_.Add(step);
}
// Does not touch the counter: if steps 1 to 3 were created and step 3 is removed, the next one
// created is number 4.
HRESULT CDicomInfo::RemoveScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence* step) {
  return steps_.Remove(step);
}

// From here on each property has a getter and a setter that work on the same field. A new property
// needs such a pair, a field and the matching interface methods.
HRESULT CDicomInfo::GetRequestedProcedureID(LPCWSTR* value) { return HdpGetText(requestedProcedureID_, value); }
HRESULT CDicomInfo::SetRequestedProcedureID(LPCWSTR value) { return HdpSetText(requestedProcedureID_, value); }
HRESULT CDicomInfo::GetRequestedProcedureDescription(LPCWSTR* value) {
  return HdpGetText(requestedProcedureDescription_, value);
}
HRESULT CDicomInfo::SetRequestedProcedureDescription(LPCWSTR value) {
  return HdpSetText(requestedProcedureDescription_, value);
}
HRESULT CDicomInfo::GetStudyInstanceUID(LPCWSTR* value) { return HdpGetText(studyInstanceUID_, value); }
// The UID is handed on as given; this class neither creates one nor checks its form.
HRESULT CDicomInfo::SetStudyInstanceUID(LPCWSTR value) { return HdpSetText(studyInstanceUID_, value); }
HRESULT CDicomInfo::GetAccessionNumber(LPCWSTR* value) { return HdpGetText(accessionNumber_, value); }
HRESULT CDicomInfo::SetAccessionNumber(LPCWSTR value) { return HdpSetText(accessionNumber_, value); }
HRESULT CDicomInfo::GetRequestingPhysician(LPCWSTR* value) { return HdpGetText(requestingPhysician_, value); }
HRESULT CDicomInfo::SetRequestingPhysician(LPCWSTR value) { return HdpSetText(requestingPhysician_, value); }
HRESULT CDicomInfo::GetReferringPhysicianName(LPCWSTR* value) { return HdpGetText(referringPhysicianName_, value); }
HRESULT CDicomInfo::SetReferringPhysicianName(LPCWSTR value) { return HdpSetText(referringPhysicianName_, value); }
// The name is one text. This class does not split it into its parts, so a caller that wants them
// must do so.
HRESULT CDicomInfo::GetPatientName(LPCWSTR* value) { return HdpGetText(patientName_, value); }
HRESULT CDicomInfo::SetPatientName(LPCWSTR value) { return HdpSetText(patientName_, value); }
HRESULT CDicomInfo::GetPatientID(LPCWSTR* value) { return HdpGetText(patientID_, value); }
HRESULT CDicomInfo::SetPatientID(LPCWSTR value) { return HdpSetText(patientID_, value); }
HRESULT CDicomInfo::GetPatientBirthDate(LPCWSTR* value) { return HdpGetText(patientBirthDate_, value); }
// The date is kept as text and not turned into a SYSTEMTIME, unlike the times of the content
// record. Callers have to agree on its format.
HRESULT CDicomInfo::SetPatientBirthDate(LPCWSTR value) { return HdpSetText(patientBirthDate_, value); }
HRESULT CDicomInfo::GetPatientSex(LPCWSTR* value) { return HdpGetText(patientSex_, value); }
HRESULT CDicomInfo::SetPatientSex(LPCWSTR value) { return HdpSetText(patientSex_, value); }
HRESULT CDicomInfo::GetPatientWeight(LPCWSTR* value) { return HdpGetText(patientWeight_, value); }
// The weight is text too, so no number is parsed and no unit is added here.
HRESULT CDicomInfo::SetPatientWeight(LPCWSTR value) { return HdpSetText(patientWeight_, value); }
HRESULT CDicomInfo::GetPatientState(LPCWSTR* value) { return HdpGetText(patientState_, value); }
HRESULT CDicomInfo::SetPatientState(LPCWSTR value) { return HdpSetText(patientState_, value); }
HRESULT CDicomInfo::GetPregnancyStatus(LPCWSTR* value) { return HdpGetText(pregnancyStatus_, value); }
HRESULT CDicomInfo::SetPregnancyStatus(LPCWSTR value) { return HdpSetText(pregnancyStatus_, value); }
HRESULT CDicomInfo::GetMedicalAlerts(LPCWSTR* value) { return HdpGetText(medicalAlerts_, value); }
HRESULT CDicomInfo::SetMedicalAlerts(LPCWSTR value) { return HdpSetText(medicalAlerts_, value); }
HRESULT CDicomInfo::GetAllergies(LPCWSTR* value) { return HdpGetText(allergies_, value); }
HRESULT CDicomInfo::SetAllergies(LPCWSTR value) { return HdpSetText(allergies_, value); }
HRESULT CDicomInfo::GetSpecialNeeds(LPCWSTR* value) { return HdpGetText(specialNeeds_, value); }
HRESULT CDicomInfo::SetSpecialNeeds(LPCWSTR value) { return HdpSetText(specialNeeds_, value); }
