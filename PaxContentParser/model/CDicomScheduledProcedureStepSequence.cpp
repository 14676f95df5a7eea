/*
 * Implements one scheduled procedure step: a number and a set of texts such as station, start and
 * modality. CDicomInfo makes it with the next number of its counter, the caller fills it in, and
 * CDicomInfo then keeps it in its list. The number is a plain value that is always present, while
 * the texts go through the shared helpers HdpGetText and HdpSetText.
 */
#include "PaxContentParser/model/CDicomScheduledProcedureStepSequence.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"

HRESULT CDicomScheduledProcedureStepSequence::Create(IHdpDicomScheduledProcedureStepSequence** out,
                                                     LONG index) noexcept {
  // The index is handed on to the constructor, so the step has its number before anyone sees it;
  // no further creation step is needed.
  return platform::CreateComObject<CDicomScheduledProcedureStepSequence>(out, platform::NoInit{}, index);
}

// The index has no default, so it has to be given here; the texts start out empty.
CDicomScheduledProcedureStepSequence::CDicomScheduledProcedureStepSequence(LONG index) : index_(index) {}

HRESULT CDicomScheduledProcedureStepSequence::GetIndex(LONG* index) noexcept {
  // The index is a plain LONG and not an optional, so there is no absent case to report, unlike
  // the optional numbers of other model objects.
  return platform::WriteOut(index, index_);
}

// Takes any number, negative or already used by another step. It changes neither the position of
// the step in its list nor the counter in CDicomInfo: after a step is set to 10, the next one made
// still gets the number that was due.
HRESULT CDicomScheduledProcedureStepSequence::SetIndex(LONG index) noexcept {
  index_ = index;
  return S_OK;
}

HRESULT CDicomScheduledProcedureStepSequence::GetScheduledStationAETitle(LPCWSTR* value) noexcept {
  return HdpGetText(scheduledStationAETitle_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledStationAETitle(LPCWSTR value) noexcept {
  return HdpSetText(scheduledStationAETitle_, value);
}
// Date and time of the start are two separate texts with no link between them here; changing one
// leaves the other, so a caller that moves a step sets both.
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepStartDate(LPCWSTR* value) noexcept {
  return HdpGetText(scheduledProcedureStepStartDate_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepStartDate(LPCWSTR value) noexcept {
  return HdpSetText(scheduledProcedureStepStartDate_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepStartTime(LPCWSTR* value) noexcept {
  return HdpGetText(scheduledProcedureStepStartTime_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepStartTime(LPCWSTR value) noexcept {
  return HdpSetText(scheduledProcedureStepStartTime_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::GetModality(LPCWSTR* value) noexcept {
  return HdpGetText(modality_, value);
}
// The modality is stored as given; it is not compared with a list of known codes here.
HRESULT CDicomScheduledProcedureStepSequence::SetModality(LPCWSTR value) noexcept {
  return HdpSetText(modality_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledPerformingPhysicianName(LPCWSTR* value) noexcept {
  return HdpGetText(scheduledPerformingPhysicianName_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledPerformingPhysicianName(LPCWSTR value) noexcept {
  return HdpSetText(scheduledPerformingPhysicianName_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepDescription(LPCWSTR* value) noexcept {
  return HdpGetText(scheduledProcedureStepDescription_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepDescription(LPCWSTR value) noexcept {
  return HdpSetText(scheduledProcedureStepDescription_, value);
}
// The station name and the station AE title are separate fields, and neither is filled from the
// other.
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledStationName(LPCWSTR* value) noexcept {
  return HdpGetText(scheduledStationName_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledStationName(LPCWSTR value) noexcept {
  return HdpSetText(scheduledStationName_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepLocation(LPCWSTR* value) noexcept {
  return HdpGetText(scheduledProcedureStepLocation_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepLocation(LPCWSTR value) noexcept {
  return HdpSetText(scheduledProcedureStepLocation_, value);
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepID(LPCWSTR* value) noexcept {
  return HdpGetText(scheduledProcedureStepID_, value);
}
// This id is a text and has nothing to do with the index: setting one does not touch the other,
// and neither is checked for being unique among the steps.
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepID(LPCWSTR value) noexcept {
  return HdpSetText(scheduledProcedureStepID_, value);
}
