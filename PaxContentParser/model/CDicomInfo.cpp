#include "PaxContentParser/model/CDicomInfo.h"

#include "PaxContentParser/model/CDicomScheduledProcedureStepSequence.h"
#include "platform/com/Boundary.h"

HRESULT CDicomInfo::Create(IHdpDicomInfo** out) {
  return platform::CreateComObject<CDicomInfo>(out, platform::NoInit{});
}

LONG CDicomInfo::GetScheduledProcedureStepSequenceCount() noexcept { return steps_.Count(); }
HRESULT CDicomInfo::GetScheduledProcedureStepSequence(LONG index,
                                                      IHdpDicomScheduledProcedureStepSequence** step) noexcept try {
  return steps_.Get(index, step);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::CreateScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence** step) noexcept try {
  return CDicomScheduledProcedureStepSequence::Create(step, ++stepCounter_);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::AddScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence* step) noexcept try {
  return steps_.Add(step);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::RemoveScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence* step) noexcept try {
  return steps_.Remove(step);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDicomInfo::GetRequestedProcedureID(LPCWSTR* value) noexcept try {
  return HdpGetText(requestedProcedureID_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetRequestedProcedureID(LPCWSTR value) noexcept try {
  return HdpSetText(requestedProcedureID_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetRequestedProcedureDescription(LPCWSTR* value) noexcept try {
  return HdpGetText(requestedProcedureDescription_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetRequestedProcedureDescription(LPCWSTR value) noexcept try {
  return HdpSetText(requestedProcedureDescription_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetStudyInstanceUID(LPCWSTR* value) noexcept try {
  return HdpGetText(studyInstanceUID_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetStudyInstanceUID(LPCWSTR value) noexcept try {
  return HdpSetText(studyInstanceUID_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetAccessionNumber(LPCWSTR* value) noexcept try {
  return HdpGetText(accessionNumber_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetAccessionNumber(LPCWSTR value) noexcept try {
  return HdpSetText(accessionNumber_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetRequestingPhysician(LPCWSTR* value) noexcept try {
  return HdpGetText(requestingPhysician_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetRequestingPhysician(LPCWSTR value) noexcept try {
  return HdpSetText(requestingPhysician_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetReferringPhysicianName(LPCWSTR* value) noexcept try {
  return HdpGetText(referringPhysicianName_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetReferringPhysicianName(LPCWSTR value) noexcept try {
  return HdpSetText(referringPhysicianName_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetPatientName(LPCWSTR* value) noexcept try {
  return HdpGetText(patientName_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetPatientName(LPCWSTR value) noexcept try { return HdpSetText(patientName_, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetPatientID(LPCWSTR* value) noexcept try { return HdpGetText(patientID_, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetPatientID(LPCWSTR value) noexcept try { return HdpSetText(patientID_, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetPatientBirthDate(LPCWSTR* value) noexcept try {
  return HdpGetText(patientBirthDate_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetPatientBirthDate(LPCWSTR value) noexcept try {
  return HdpSetText(patientBirthDate_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetPatientSex(LPCWSTR* value) noexcept try { return HdpGetText(patientSex_, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetPatientSex(LPCWSTR value) noexcept try { return HdpSetText(patientSex_, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetPatientWeight(LPCWSTR* value) noexcept try {
  return HdpGetText(patientWeight_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetPatientWeight(LPCWSTR value) noexcept try {
  return HdpSetText(patientWeight_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetPatientState(LPCWSTR* value) noexcept try {
  return HdpGetText(patientState_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetPatientState(LPCWSTR value) noexcept try {
  return HdpSetText(patientState_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetPregnancyStatus(LPCWSTR* value) noexcept try {
  return HdpGetText(pregnancyStatus_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetPregnancyStatus(LPCWSTR value) noexcept try {
  return HdpSetText(pregnancyStatus_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetMedicalAlerts(LPCWSTR* value) noexcept try {
  return HdpGetText(medicalAlerts_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetMedicalAlerts(LPCWSTR value) noexcept try {
  return HdpSetText(medicalAlerts_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetAllergies(LPCWSTR* value) noexcept try { return HdpGetText(allergies_, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetAllergies(LPCWSTR value) noexcept try { return HdpSetText(allergies_, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::GetSpecialNeeds(LPCWSTR* value) noexcept try {
  return HdpGetText(specialNeeds_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CDicomInfo::SetSpecialNeeds(LPCWSTR value) noexcept try {
  return HdpSetText(specialNeeds_, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
