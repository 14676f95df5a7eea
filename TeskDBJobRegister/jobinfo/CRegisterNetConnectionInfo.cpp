#include "TeskDBJobRegister/jobinfo/CRegisterNetConnectionInfo.h"

HRESULT CRegisterNetConnectionInfo::Create(ITeskDBRegisterNetConnectionInfo** out) noexcept {
  if (!out) return E_INVALIDARG;
  return platform::CreateComObject<CRegisterNetConnectionInfo>(out, platform::NoInit{});
}

HRESULT CRegisterNetConnectionInfo::SetConnection(LPCWSTR host, LPCWSTR user, LPCWSTR password) noexcept {
  if (!FitsJobText(host) || !FitsJobText(user) || !FitsJobText(password)) return E_INVALIDARG;
  // All three fit: checked above.
  (void)host_.Set(host);
  (void)user_.Set(user);
  (void)password_.Set(password);
  return S_OK;
}

HRESULT CRegisterNetConnectionInfo::GetConnection(LPCWSTR* host, LPCWSTR* user, LPCWSTR* password) noexcept {
  if (!host || !user || !password) return E_INVALIDARG;
  *host = host_.Get();
  *user = user_.Get();
  *password = password_.Get();
  return S_OK;
}
