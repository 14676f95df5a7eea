#include "PaxContentParser/model/CMedicalInfo.h"
#include "platform/com/Boundary.h"

HRESULT CMedicalInfo::Create(IHdpMedicalInfo** out) {
  return platform::CreateComObject<CMedicalInfo>(out, [](CMedicalInfo& info) { return info.CreateRemarks(); });
}

HRESULT CMedicalInfo::GetPatientID(LPCWSTR* id) noexcept try { return HdpGetText(patientId_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::SetPatientID(LPCWSTR id) noexcept try { return HdpSetText(patientId_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::GetPatientNameKana(LPCWSTR* name) noexcept try {
  return HdpGetText(patientNameKana_, name);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::SetPatientNameKana(LPCWSTR name) noexcept try {
  return HdpSetText(patientNameKana_, name);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::GetPatientName(LPCWSTR* name) noexcept try {
  return HdpGetText(patientName_, name);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::SetPatientName(LPCWSTR name) noexcept try { return HdpSetText(patientName_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::GetSex(LONG* sex) noexcept try { return HdpGetValue(sex_, sex); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::SetSex(const LONG* sex) noexcept try { return HdpSetValue(sex_, sex); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::GetDateOfBirth(SYSTEMTIME* date) noexcept try {
  return HdpGetValue(dateOfBirth_, date);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::SetDateOfBirth(const SYSTEMTIME* date) noexcept try {
  return HdpSetValue(dateOfBirth_, date);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::GetDepartment(LPCWSTR* department) noexcept try {
  return HdpGetText(department_, department);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::SetDepartment(LPCWSTR department) noexcept try {
  return HdpSetText(department_, department);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::GetOrderID(LPCWSTR* id) noexcept try { return HdpGetText(orderId_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::SetOrderID(LPCWSTR id) noexcept try { return HdpSetText(orderId_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::GetDiseaseName(LPCWSTR* name) noexcept try {
  return HdpGetText(diseaseName_, name);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::SetDiseaseName(LPCWSTR name) noexcept try { return HdpSetText(diseaseName_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::GetSurgicalItem(LPCWSTR* item) noexcept try {
  return HdpGetText(surgicalItem_, item);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::SetSurgicalItem(LPCWSTR item) noexcept try {
  return HdpSetText(surgicalItem_, item);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::GetSurgicalSite(LPCWSTR* site) noexcept try {
  return HdpGetText(surgicalSite_, site);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::SetSurgicalSite(LPCWSTR site) noexcept try {
  return HdpSetText(surgicalSite_, site);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::GetOperativeProcedure(LPCWSTR* procedure) noexcept try {
  return HdpGetText(operativeProcedure_, procedure);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::SetOperativeProcedure(LPCWSTR procedure) noexcept try {
  return HdpSetText(operativeProcedure_, procedure);
} catch (...) {
  return platform::ResultOfCurrentException();
}

LONG CMedicalInfo::GetOperatingSurgeonCount() noexcept { return operatingSurgeons_.Count(); }
HRESULT CMedicalInfo::GetOperatingSurgeon(LONG position, LPCWSTR* name) noexcept try {
  return operatingSurgeons_.Get(position, name);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::SetOperatingSurgeon(LONG position, LPCWSTR name) noexcept try {
  return operatingSurgeons_.Set(position, name);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::AddOperatingSurgeon(LPCWSTR name) noexcept try {
  return operatingSurgeons_.Add(name);
} catch (...) {
  return platform::ResultOfCurrentException();
}
LONG CMedicalInfo::GetAnesthesiologistCount() noexcept { return anesthesiologists_.Count(); }
HRESULT CMedicalInfo::GetAnesthesiologist(LONG position, LPCWSTR* name) noexcept try {
  return anesthesiologists_.Get(position, name);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::SetAnesthesiologist(LONG position, LPCWSTR name) noexcept try {
  return anesthesiologists_.Set(position, name);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::AddAnesthesiologist(LPCWSTR name) noexcept try {
  return anesthesiologists_.Add(name);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMedicalInfo::GetOperationRoom(LPCWSTR* room) noexcept try {
  return HdpGetText(operationRoom_, room);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMedicalInfo::SetOperationRoom(LPCWSTR room) noexcept try {
  return HdpSetText(operationRoom_, room);
} catch (...) {
  return platform::ResultOfCurrentException();
}

LONG CMedicalInfo::GetRemarkCount() noexcept { return remarks_->GetRemarkCount(); }
HRESULT CMedicalInfo::GetRemark(LONG position, LONG* index, LPCWSTR* name, LPCWSTR* value) noexcept {
  return remarks_->GetRemark(position, index, name, value);
}
HRESULT CMedicalInfo::SetRemark(LONG position, LONG index, LPCWSTR name, LPCWSTR value) noexcept {
  return remarks_->SetRemark(position, index, name, value);
}
HRESULT CMedicalInfo::AddRemark(LONG index, LPCWSTR name, LPCWSTR value) noexcept {
  return remarks_->AddRemark(index, name, value);
}
