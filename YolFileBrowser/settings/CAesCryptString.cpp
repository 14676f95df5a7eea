#include "YolFileBrowser/settings/CAesCryptString.h"

#include "common/crypto/StoredPasswordCipher.h"

HRESULT CreateAesCryptString(IYolCryptString** out) {
  return platform::CreateComObject<CAesCryptString>(out, [](CAesCryptString& cipher) { return cipher.LoadKey(); });
}

HRESULT CAesCryptString::LoadKey() { return LoadPasswordCipherKey(pair_); }

std::wstring CAesCryptString::Encrypt(LPCWSTR text) noexcept {
  try {
    const std::lock_guard<std::mutex> held(lock_);
    return EncipherStoredPassword(context_, pair_, text ? text : L"").value_or(std::wstring());
  } catch (...) {
    return std::wstring();
  }
}

std::wstring CAesCryptString::Decrypt(LPCWSTR text) noexcept {
  if (!text) return std::wstring();
  try {
    const std::lock_guard<std::mutex> held(lock_);
    return DecipherStoredPassword(context_, pair_, text).value_or(std::wstring());
  } catch (...) {
    return std::wstring();
  }
}
