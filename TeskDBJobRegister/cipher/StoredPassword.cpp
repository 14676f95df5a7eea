#include "TeskDBJobRegister/cipher/StoredPassword.h"

#include "common/crypto/StoredPasswordCipher.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"

HRESULT EncryptPassword(const wchar_t* password, std::wstring& stored) {
  if (!password) return E_INVALIDARG;
  return platform::GuardResult([&] {
    // The size is in bytes, two per UTF-16 unit: 504 units give 1008 and pass, 505 give 1010 and
    // are refused.
    if (platform::WideToUtf16LeBytes(password).size() > 2 * kMaxStoredPasswordUnits) return E_INVALIDARG;
    PasswordCipherKey pair;
    const HRESULT hr = LoadPasswordCipherKey(pair);
    if (FAILED(hr)) return hr;
    platform::crypto::CipherContext context;
    auto text = EncipherStoredPassword(context, pair, password);
    if (!text) return E_FAIL;
    stored = std::move(*text);
    return S_OK;
  });
}

HRESULT DecryptPassword(const wchar_t* stored, std::wstring& password) {
  if (!stored) return E_INVALIDARG;
  return platform::GuardResult([&] {
    PasswordCipherKey pair;
    const HRESULT hr = LoadPasswordCipherKey(pair);
    if (FAILED(hr)) return hr;
    platform::crypto::CipherContext context;
    auto text = DecipherStoredPassword(context, pair, stored);
    if (!text) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    password = std::move(*text);
    return S_OK;
  });
}
