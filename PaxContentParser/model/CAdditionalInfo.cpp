#include "PaxContentParser/model/CAdditionalInfo.h"

#include "PaxContentParser/model/CCommonInfo.h"
#include "PaxContentParser/model/CDicomInfo.h"
#include "PaxContentParser/model/CMedicalInfo.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"

HRESULT CAdditionalInfo::Create(IHdpAdditionalInfo** out) noexcept {
  return platform::CreateComObject<CAdditionalInfo>(out, platform::NoInit{});
}

HRESULT CAdditionalInfo::GetCommonInfo(IHdpCommonInfo** info) noexcept { return commonInfo_.Get(info); }
HRESULT CAdditionalInfo::CreateCommonInfo(IHdpCommonInfo** info) noexcept { return CCommonInfo::Create(info); }
HRESULT CAdditionalInfo::SetCommonInfo(IHdpCommonInfo* info) noexcept { return commonInfo_.Set(info); }
HRESULT CAdditionalInfo::RemoveCommonInfo() noexcept { return commonInfo_.Set(nullptr); }
HRESULT CAdditionalInfo::GetMedicalInfo(IHdpMedicalInfo** info) noexcept { return medicalInfo_.Get(info); }
HRESULT CAdditionalInfo::CreateMedicalInfo(IHdpMedicalInfo** info) noexcept { return CMedicalInfo::Create(info); }
HRESULT CAdditionalInfo::SetMedicalInfo(IHdpMedicalInfo* info) noexcept { return medicalInfo_.Set(info); }
HRESULT CAdditionalInfo::RemoveMedicalInfo() noexcept { return medicalInfo_.Set(nullptr); }

HRESULT CAdditionalInfo::GetEncryption(LONG* mode) noexcept { return platform::WriteOut(mode, protectionMode_); }

HRESULT CAdditionalInfo::SetEncryption(LONG mode) noexcept {
  protectionMode_ = mode;
  return S_OK;
}

HRESULT CAdditionalInfo::GetDicomInfo(IHdpDicomInfo** info) noexcept { return dicomInfo_.Get(info); }
HRESULT CAdditionalInfo::CreateDicomInfo(IHdpDicomInfo** info) noexcept { return CDicomInfo::Create(info); }
HRESULT CAdditionalInfo::SetDicomInfo(IHdpDicomInfo* info) noexcept { return dicomInfo_.Set(info); }
HRESULT CAdditionalInfo::RemoveDicomInfo() noexcept { return dicomInfo_.Set(nullptr); }
