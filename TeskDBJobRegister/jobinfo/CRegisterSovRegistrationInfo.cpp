#include "TeskDBJobRegister/jobinfo/CRegisterSovRegistrationInfo.h"

HRESULT CRegisterSovRegistrationInfo::Create(ITeskDBRegisterSovRegistrationInfo** out) noexcept {
  if (!out) return E_INVALIDARG;
  return platform::CreateComObject<CRegisterSovRegistrationInfo>(out, platform::NoInit{});
}
