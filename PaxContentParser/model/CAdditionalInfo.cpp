/*
 * Keeps the common, medical and DICOM information in one slot each, next to the protection mode.
 * Getting, setting and removing a part all go through its slot, while creating one leaves the slot
 * untouched.
 */
#include "PaxContentParser/model/CAdditionalInfo.h"

#include "PaxContentParser/model/CCommonInfo.h"
#include "PaxContentParser/model/CDicomInfo.h"
#include "PaxContentParser/model/CMedicalInfo.h"

HRESULT CAdditionalInfo::Create(IHdpAdditionalInfo** out) {
  return platform::CreateComObject<CAdditionalInfo>(out, platform::NoInit{});
}

HRESULT CAdditionalInfo::GetCommonInfo(IHdpCommonInfo** info) { return commonInfo_.Get(info); }
// The new object is not attached: it belongs to this one only after a call to SetCommonInfo. The
// medical and DICOM parts work the same way.
HRESULT CAdditionalInfo::CreateCommonInfo(IHdpCommonInfo** info) { return CCommonInfo::Create(info); }
HRESULT CAdditionalInfo::SetCommonInfo(IHdpCommonInfo* info) { return commonInfo_.Set(info); }
HRESULT CAdditionalInfo::RemoveCommonInfo() { return commonInfo_.Set(nullptr); }
HRESULT CAdditionalInfo::GetMedicalInfo(IHdpMedicalInfo** info) { return medicalInfo_.Get(info); }
HRESULT CAdditionalInfo::CreateMedicalInfo(IHdpMedicalInfo** info) { return CMedicalInfo::Create(info); }
HRESULT CAdditionalInfo::SetMedicalInfo(IHdpMedicalInfo* info) { return medicalInfo_.Set(info); }
HRESULT CAdditionalInfo::RemoveMedicalInfo() { return medicalInfo_.Set(nullptr); }

HRESULT CAdditionalInfo::GetEncryption(LONG* mode) {
  if (!mode) return E_POINTER;
  *mode = protectionMode_;
  return S_OK;
}

// Any number is stored unchecked. WriteContentFile compares it with 2 to decide whether an empty
// password must be refused.
HRESULT CAdditionalInfo::SetEncryption(LONG mode) {
  protectionMode_ = mode;
  return S_OK;
}

HRESULT CAdditionalInfo::GetDicomInfo(IHdpDicomInfo** info) { return dicomInfo_.Get(info); }
HRESULT CAdditionalInfo::CreateDicomInfo(IHdpDicomInfo** info) { return CDicomInfo::Create(info); }
HRESULT CAdditionalInfo::SetDicomInfo(IHdpDicomInfo* info) { return dicomInfo_.Set(info); }
HRESULT CAdditionalInfo::RemoveDicomInfo() { return dicomInfo_.Set(nullptr); }
