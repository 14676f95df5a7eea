/*
 * Makes registration objects for callers and refuses a null out pointer with E_INVALIDARG.
 */
#include "TeskDBJobRegister/jobinfo/CRegisterSovRegistrationInfo.h"

HRESULT CRegisterSovRegistrationInfo::Create(ITeskDBRegisterSovRegistrationInfo** out) {
  if (!out) return E_INVALIDARG;
  return platform::CreateComObject<CRegisterSovRegistrationInfo>(out, platform::NoInit{});
}
