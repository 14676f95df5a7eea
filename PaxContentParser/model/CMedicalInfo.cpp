#include "PaxContentParser/model/CMedicalInfo.h"
#include "platform/com/Boundary.h"

HRESULT CMedicalInfo::Create(IHdpMedicalInfo** out) noexcept {
  return platform::CreateComObject<CMedicalInfo>(out, [](CMedicalInfo& info) { return info.CreateRemarks(); });
}

HRESULT CMedicalInfo::GetPatientID(LPCWSTR* id) noexcept { return HdpGetText(patientId_, id); }
HRESULT CMedicalInfo::SetPatientID(LPCWSTR id) noexcept { return HdpSetText(patientId_, id); }
HRESULT CMedicalInfo::GetPatientNameKana(LPCWSTR* name) noexcept { return HdpGetText(patientNameKana_, name); }
HRESULT CMedicalInfo::SetPatientNameKana(LPCWSTR name) noexcept { return HdpSetText(patientNameKana_, name); }
HRESULT CMedicalInfo::GetPatientName(LPCWSTR* name) noexcept { return HdpGetText(patientName_, name); }
HRESULT CMedicalInfo::SetPatientName(LPCWSTR name) noexcept { return HdpSetText(patientName_, name); }
HRESULT CMedicalInfo::GetSex(LONG* sex) noexcept { return HdpGetValue(sex_, sex); }
HRESULT CMedicalInfo::SetSex(const LONG* sex) noexcept { return HdpSetValue(sex_, sex); }
HRESULT CMedicalInfo::GetDateOfBirth(SYSTEMTIME* date) noexcept { return HdpGetValue(dateOfBirth_, date); }
HRESULT CMedicalInfo::SetDateOfBirth(const SYSTEMTIME* date) noexcept { return HdpSetValue(dateOfBirth_, date); }
HRESULT CMedicalInfo::GetDepartment(LPCWSTR* department) noexcept { return HdpGetText(department_, department); }
HRESULT CMedicalInfo::SetDepartment(LPCWSTR department) noexcept { return HdpSetText(department_, department); }
HRESULT CMedicalInfo::GetOrderID(LPCWSTR* id) noexcept { return HdpGetText(orderId_, id); }
HRESULT CMedicalInfo::SetOrderID(LPCWSTR id) noexcept { return HdpSetText(orderId_, id); }
HRESULT CMedicalInfo::GetDiseaseName(LPCWSTR* name) noexcept { return HdpGetText(diseaseName_, name); }
HRESULT CMedicalInfo::SetDiseaseName(LPCWSTR name) noexcept { return HdpSetText(diseaseName_, name); }
HRESULT CMedicalInfo::GetSurgicalItem(LPCWSTR* item) noexcept { return HdpGetText(surgicalItem_, item); }
HRESULT CMedicalInfo::SetSurgicalItem(LPCWSTR item) noexcept { return HdpSetText(surgicalItem_, item); }
HRESULT CMedicalInfo::GetSurgicalSite(LPCWSTR* site) noexcept { return HdpGetText(surgicalSite_, site); }
HRESULT CMedicalInfo::SetSurgicalSite(LPCWSTR site) noexcept { return HdpSetText(surgicalSite_, site); }
HRESULT CMedicalInfo::GetOperativeProcedure(LPCWSTR* procedure) noexcept {
  return HdpGetText(operativeProcedure_, procedure);
}
HRESULT CMedicalInfo::SetOperativeProcedure(LPCWSTR procedure) noexcept {
  return HdpSetText(operativeProcedure_, procedure);
}

LONG CMedicalInfo::GetOperatingSurgeonCount() noexcept { return operatingSurgeons_.Count(); }
HRESULT CMedicalInfo::GetOperatingSurgeon(LONG position, LPCWSTR* name) noexcept {
  return operatingSurgeons_.Get(position, name);
}
HRESULT CMedicalInfo::SetOperatingSurgeon(LONG position, LPCWSTR name) noexcept {
  return operatingSurgeons_.Set(position, name);
}
HRESULT CMedicalInfo::AddOperatingSurgeon(LPCWSTR name) noexcept { return operatingSurgeons_.Add(name); }
LONG CMedicalInfo::GetAnesthesiologistCount() noexcept { return anesthesiologists_.Count(); }
HRESULT CMedicalInfo::GetAnesthesiologist(LONG position, LPCWSTR* name) noexcept {
  return anesthesiologists_.Get(position, name);
}
HRESULT CMedicalInfo::SetAnesthesiologist(LONG position, LPCWSTR name) noexcept {
  return anesthesiologists_.Set(position, name);
}
HRESULT CMedicalInfo::AddAnesthesiologist(LPCWSTR name) noexcept { return anesthesiologists_.Add(name); }

HRESULT CMedicalInfo::GetOperationRoom(LPCWSTR* room) noexcept { return HdpGetText(operationRoom_, room); }
HRESULT CMedicalInfo::SetOperationRoom(LPCWSTR room) noexcept { return HdpSetText(operationRoom_, room); }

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
