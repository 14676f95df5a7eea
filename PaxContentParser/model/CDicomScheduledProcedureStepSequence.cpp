#include "PaxContentParser/model/CDicomScheduledProcedureStepSequence.h"
#include "platform/com/Boundary.h"

HRESULT CDicomScheduledProcedureStepSequence::Create(IHdpDicomScheduledProcedureStepSequence** out, LONG index) {
  return platform::CreateComObject<CDicomScheduledProcedureStepSequence>(out, platform::NoInit{}, index);
}

CDicomScheduledProcedureStepSequence::CDicomScheduledProcedureStepSequence(LONG index) : index_(index) {}

HRESULT CDicomScheduledProcedureStepSequence::GetIndex(LONG* index) noexcept {
  if (!index) return E_POINTER;
  *index = index_;
  return S_OK;
}

HRESULT CDicomScheduledProcedureStepSequence::SetIndex(LONG index) noexcept {
  index_ = index;
  return S_OK;
}

HRESULT CDicomScheduledProcedureStepSequence::GetScheduledStationAETitle(LPCWSTR* value) noexcept try {
  return HdpGetText(scheduledStationAETitle_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledStationAETitle(LPCWSTR value) noexcept try {
  return HdpSetText(scheduledStationAETitle_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepStartDate(LPCWSTR* value) noexcept try {
  return HdpGetText(scheduledProcedureStepStartDate_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepStartDate(LPCWSTR value) noexcept try {
  return HdpSetText(scheduledProcedureStepStartDate_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepStartTime(LPCWSTR* value) noexcept try {
  return HdpGetText(scheduledProcedureStepStartTime_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepStartTime(LPCWSTR value) noexcept try {
  return HdpSetText(scheduledProcedureStepStartTime_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::GetModality(LPCWSTR* value) noexcept try {
  return HdpGetText(modality_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::SetModality(LPCWSTR value) noexcept try {
  return HdpSetText(modality_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledPerformingPhysicianName(LPCWSTR* value) noexcept try {
  return HdpGetText(scheduledPerformingPhysicianName_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledPerformingPhysicianName(LPCWSTR value) noexcept try {
  return HdpSetText(scheduledPerformingPhysicianName_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepDescription(LPCWSTR* value) noexcept try {
  return HdpGetText(scheduledProcedureStepDescription_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepDescription(LPCWSTR value) noexcept try {
  return HdpSetText(scheduledProcedureStepDescription_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledStationName(LPCWSTR* value) noexcept try {
  return HdpGetText(scheduledStationName_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledStationName(LPCWSTR value) noexcept try {
  return HdpSetText(scheduledStationName_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepLocation(LPCWSTR* value) noexcept try {
  return HdpGetText(scheduledProcedureStepLocation_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepLocation(LPCWSTR value) noexcept try {
  return HdpSetText(scheduledProcedureStepLocation_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::GetScheduledProcedureStepID(LPCWSTR* value) noexcept try {
  return HdpGetText(scheduledProcedureStepID_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomScheduledProcedureStepSequence::SetScheduledProcedureStepID(LPCWSTR value) noexcept try {
  return HdpSetText(scheduledProcedureStepID_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
