/*
 * Implements one scheduled procedure step: a number and a set of texts on the station, time,
 * physician and procedure. The creator gives the number, and the texts are filled in afterwards in
 * any order. The number is handled directly, while the texts go through the Hdp helpers.
 */
#include "PaxContentParser/model/CDicomScheduledProcedureStepSequence.h"

// The index goes through CreateComObject to the constructor, so no step exists without a number.
HRESULT CDicomScheduledProcedureStepSequence::Create(IHdpDicomScheduledProcedureStepSequence** out, LONG index) {
  return platform::CreateComObject<CDicomScheduledProcedureStepSequence>(out, platform::NoInit{}, index);
}

CDicomScheduledProcedureStepSequence::CDicomScheduledProcedureStepSequence(LONG index) : index_(index) {}

// The number is there from construction on, so a null pointer is the only reason to fail.
HRESULT CDicomScheduledProcedureStepSequence::GetIndex(LONG* index) {
  if (!index) return E_POINTER;
  *index = index_;
  return S_OK;
}

// Accepts any number, including negative ones and ones that another step already has. The step
// does not know its list, so a caller that needs distinct numbers must see to that. Its place in
// the list does not change either.
HRESULT CDicomScheduledProcedureStepSequence::SetIndex(LONG index) {
  index_ = index;
  return S_OK;
}

HRESULT CDicomScheduledProcedureStepSequence::GetScheduledStationAETitle(LPCWSTR* value) {
  return HdpGetText(scheduledStationAETitle_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledStationAETitle(LPCWSTR value) {
  return HdpSetText(scheduledStationAETitle_, value);
}
// The start date and the start time are two separate texts. Nothing here joins them or checks that
// both are present, so a caller that moves a step must set both.
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepStartDate(LPCWSTR* value) {
  return HdpGetText(scheduledProcedureStepStartDate_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepStartDate(LPCWSTR value) {
  return HdpSetText(scheduledProcedureStepStartDate_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepStartTime(LPCWSTR* value) {
  return HdpGetText(scheduledProcedureStepStartTime_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepStartTime(LPCWSTR value) {
  return HdpSetText(scheduledProcedureStepStartTime_, value);
}
// The modality is stored as the caller gives it and is not compared with a list of known codes.
HRESULT CDicomScheduledProcedureStepSequence::GetModality(LPCWSTR* value) { return HdpGetText(modality_, value); }
HRESULT CDicomScheduledProcedureStepSequence::SetModality(LPCWSTR value) { return HdpSetText(modality_, value); }
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledPerformingPhysicianName(LPCWSTR* value) {
  return HdpGetText(scheduledPerformingPhysicianName_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledPerformingPhysicianName(LPCWSTR value) {
  return HdpSetText(scheduledPerformingPhysicianName_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepDescription(LPCWSTR* value) {
  return HdpGetText(scheduledProcedureStepDescription_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepDescription(LPCWSTR value) {
  return HdpSetText(scheduledProcedureStepDescription_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledStationName(LPCWSTR* value) {
  return HdpGetText(scheduledStationName_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledStationName(LPCWSTR value) {
  return HdpSetText(scheduledStationName_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepLocation(LPCWSTR* value) {
  return HdpGetText(scheduledProcedureStepLocation_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepLocation(LPCWSTR value) {
  return HdpSetText(scheduledProcedureStepLocation_, value);
}
// This ID is a text of its own and has no link to the number from GetIndex: changing one leaves
// the other as it was.
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepID(LPCWSTR* value) {
  return HdpGetText(scheduledProcedureStepID_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepID(LPCWSTR value) {
  return HdpSetText(scheduledProcedureStepID_, value);
}
