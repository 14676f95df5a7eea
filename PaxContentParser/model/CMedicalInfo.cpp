/*
 * Implements the record of a patient and an operation: single texts, sex and birth date, two lists
 * of names, and remarks. Single fields go through the Hdp helpers, the names through two
 * CHdpTextList objects, and the remark methods through the remark list of the base class. Objects
 * have to come from Create, since the remark methods use that list without a null check.
 */
#include "PaxContentParser/model/CMedicalInfo.h"

// The record takes no id or index, so making the remark list is the only setup passed here.
HRESULT CMedicalInfo::Create(IHdpMedicalInfo** out) {
  return platform::CreateComObject<CMedicalInfo>(out, [](CMedicalInfo& info) { return info.CreateRemarks(); });
}

HRESULT CMedicalInfo::GetPatientID(LPCWSTR* id) { return HdpGetText(patientId_, id); }
HRESULT CMedicalInfo::SetPatientID(LPCWSTR id) { return HdpSetText(patientId_, id); }
HRESULT CMedicalInfo::GetPatientNameKana(LPCWSTR* name) { return HdpGetText(patientNameKana_, name); }
HRESULT CMedicalInfo::SetPatientNameKana(LPCWSTR name) { return HdpSetText(patientNameKana_, name); }
HRESULT CMedicalInfo::GetPatientName(LPCWSTR* name) { return HdpGetText(patientName_, name); }
HRESULT CMedicalInfo::SetPatientName(LPCWSTR name) { return HdpSetText(patientName_, name); }
HRESULT CMedicalInfo::GetSex(LONG* sex) { return HdpGetValue(sex_, sex); }
// Takes a pointer and not a LONG, so a call can also carry null, which is left to HdpSetValue. No
// range is checked at this level.
HRESULT CMedicalInfo::SetSex(const LONG* sex) { return HdpSetValue(sex_, sex); }
HRESULT CMedicalInfo::GetDateOfBirth(SYSTEMTIME* date) { return HdpGetValue(dateOfBirth_, date); }
// The whole SYSTEMTIME is passed on; nothing here cuts it down to the date.
HRESULT CMedicalInfo::SetDateOfBirth(const SYSTEMTIME* date) { return HdpSetValue(dateOfBirth_, date); }
HRESULT CMedicalInfo::GetDepartment(LPCWSTR* department) { return HdpGetText(department_, department); }
HRESULT CMedicalInfo::SetDepartment(LPCWSTR department) { return HdpSetText(department_, department); }
HRESULT CMedicalInfo::GetOrderID(LPCWSTR* id) { return HdpGetText(orderId_, id); }
HRESULT CMedicalInfo::SetOrderID(LPCWSTR id) { return HdpSetText(orderId_, id); }
HRESULT CMedicalInfo::GetDiseaseName(LPCWSTR* name) { return HdpGetText(diseaseName_, name); }
HRESULT CMedicalInfo::SetDiseaseName(LPCWSTR name) { return HdpSetText(diseaseName_, name); }
HRESULT CMedicalInfo::GetSurgicalItem(LPCWSTR* item) { return HdpGetText(surgicalItem_, item); }
HRESULT CMedicalInfo::SetSurgicalItem(LPCWSTR item) { return HdpSetText(surgicalItem_, item); }
HRESULT CMedicalInfo::GetSurgicalSite(LPCWSTR* site) { return HdpGetText(surgicalSite_, site); }
HRESULT CMedicalInfo::SetSurgicalSite(LPCWSTR site) { return HdpSetText(surgicalSite_, site); }
HRESULT CMedicalInfo::GetOperativeProcedure(LPCWSTR* procedure) { return HdpGetText(operativeProcedure_, procedure); }
HRESULT CMedicalInfo::SetOperativeProcedure(LPCWSTR procedure) { return HdpSetText(operativeProcedure_, procedure); }

// Valid positions run from 0 to this count less 1.
LONG CMedicalInfo::GetOperatingSurgeonCount() { return operatingSurgeons_.Count(); }
// The name is not copied: the pointer leads into the list's own string. Changes to the
// anesthesiologists do not affect it, as they are a separate list.
HRESULT CMedicalInfo::GetOperatingSurgeon(LONG position, LPCWSTR* name) {
  return operatingSurgeons_.Get(position, name);
}
// A null name removes the surgeon and moves later ones down: of A, B, C, null at 1 leaves A, C,
// with C now at 1. It cannot append, because a position equal to the count gives E_INVALIDARG.
HRESULT CMedicalInfo::SetOperatingSurgeon(LONG position, LPCWSTR name) {
  return operatingSurgeons_.Set(position, name);
}
// Appends at the end without looking for duplicates; null gives E_POINTER.
HRESULT CMedicalInfo::AddOperatingSurgeon(LPCWSTR name) { return operatingSurgeons_.Add(name); }
LONG CMedicalInfo::GetAnesthesiologistCount() { return anesthesiologists_.Count(); }
HRESULT CMedicalInfo::GetAnesthesiologist(LONG position, LPCWSTR* name) {
  return anesthesiologists_.Get(position, name);
}
// Follows the rules of SetOperatingSurgeon; positions in the two lists are unrelated.
HRESULT CMedicalInfo::SetAnesthesiologist(LONG position, LPCWSTR name) {
  return anesthesiologists_.Set(position, name);
}
HRESULT CMedicalInfo::AddAnesthesiologist(LPCWSTR name) { return anesthesiologists_.Add(name); }

HRESULT CMedicalInfo::GetOperationRoom(LPCWSTR* room) { return HdpGetText(operationRoom_, room); }
HRESULT CMedicalInfo::SetOperationRoom(LPCWSTR room) { return HdpSetText(operationRoom_, room); }

// The four remark calls work on the same object that QueryInterface gives out for
// IHdpCommonRemark, so a remark added by one route is there for the other.
LONG CMedicalInfo::GetRemarkCount() { return remarks_->GetRemarkCount(); }
HRESULT CMedicalInfo::GetRemark(LONG position, LONG* index, LPCWSTR* name, LPCWSTR* value) {
  return remarks_->GetRemark(position, index, name, value);
}
// position and index are separate numbers passed on in this order. Both are LONG, so the compiler
// would not notice a swap.
HRESULT CMedicalInfo::SetRemark(LONG position, LONG index, LPCWSTR name, LPCWSTR value) {
  return remarks_->SetRemark(position, index, name, value);
}
HRESULT CMedicalInfo::AddRemark(LONG index, LPCWSTR name, LPCWSTR value) {
  return remarks_->AddRemark(index, name, value);
}
