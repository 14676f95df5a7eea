#include "PaxContentParser/model/CAdditionalInfo.h"

#include "PaxContentParser/model/CCommonInfo.h"
#include "PaxContentParser/model/CDicomInfo.h"
#include "PaxContentParser/model/CMedicalInfo.h"
#include "platform/com/Boundary.h"

HRESULT CAdditionalInfo::Create(IHdpAdditionalInfo** out) {
  return platform::CreateComObject<CAdditionalInfo>(out, platform::NoInit{});
}

HRESULT CAdditionalInfo::GetCommonInfo(IHdpCommonInfo** info) noexcept try {
  return commonInfo_.Get(info);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAdditionalInfo::CreateCommonInfo(IHdpCommonInfo** info) noexcept try {
  return CCommonInfo::Create(info);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAdditionalInfo::SetCommonInfo(IHdpCommonInfo* info) noexcept try {
  return commonInfo_.Set(info);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAdditionalInfo::RemoveCommonInfo() noexcept try { return commonInfo_.Set(nullptr); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAdditionalInfo::GetMedicalInfo(IHdpMedicalInfo** info) noexcept try {
  return medicalInfo_.Get(info);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAdditionalInfo::CreateMedicalInfo(IHdpMedicalInfo** info) noexcept try {
  return CMedicalInfo::Create(info);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAdditionalInfo::SetMedicalInfo(IHdpMedicalInfo* info) noexcept try {
  return medicalInfo_.Set(info);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAdditionalInfo::RemoveMedicalInfo() noexcept try { return medicalInfo_.Set(nullptr); } catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CAdditionalInfo::GetEncryption(LONG* mode) noexcept {
  if (!mode) return E_POINTER;
  *mode = protectionMode_;
  return S_OK;
}

HRESULT CAdditionalInfo::SetEncryption(LONG mode) noexcept {
  protectionMode_ = mode;
  return S_OK;
}

HRESULT CAdditionalInfo::GetDicomInfo(IHdpDicomInfo** info) noexcept try { return dicomInfo_.Get(info); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAdditionalInfo::CreateDicomInfo(IHdpDicomInfo** info) noexcept try {
  return CDicomInfo::Create(info);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAdditionalInfo::SetDicomInfo(IHdpDicomInfo* info) noexcept try { return dicomInfo_.Set(info); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAdditionalInfo::RemoveDicomInfo() noexcept try { return dicomInfo_.Set(nullptr); } catch (...) {
  return platform::ResultOfCurrentException();
}
