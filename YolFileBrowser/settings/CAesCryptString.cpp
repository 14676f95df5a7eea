#include "YolFileBrowser/settings/CAesCryptString.h"

#include "common/crypto/StoredPasswordCipher.h"

HRESULT CreateAesCryptString(CAesCryptString** out) {
  if (!out) return E_POINTER;
  IYolCryptString* cipher = nullptr;
  const HRESULT hr =
      platform::CreateComObject<CAesCryptString>(&cipher, [](CAesCryptString& made) { return made.LoadKey(); });
  // The object made is a CAesCryptString.
  if (SUCCEEDED(hr)) *out = static_cast<CAesCryptString*>(cipher);
  return hr;
}

HRESULT CreateAesCryptString(IYolCryptString** out) {
  if (!out) return E_POINTER;
  CAesCryptString* cipher = nullptr;
  const HRESULT hr = CreateAesCryptString(&cipher);
  if (SUCCEEDED(hr)) *out = cipher;
  return hr;
}

HRESULT CAesCryptString::LoadKey() { return LoadPasswordCipherKey(pair_); }

std::wstring CAesCryptString::Encrypt(LPCWSTR text) noexcept {
  try {
    return Encipher(text).value_or(std::wstring());
  } catch (...) {
    return std::wstring();
  }
}

std::wstring CAesCryptString::Decrypt(LPCWSTR text) noexcept {
  try {
    return Decipher(text).value_or(std::wstring());
  } catch (...) {
    return std::wstring();
  }
}

std::optional<std::wstring> CAesCryptString::Encipher(LPCWSTR text) {
  const std::lock_guard<std::mutex> held(lock_);
  return EncipherStoredPassword(context_, pair_, text ? text : L"");
}

std::optional<std::wstring> CAesCryptString::Decipher(LPCWSTR text) {
  if (!text) return std::wstring();
  const std::lock_guard<std::mutex> held(lock_);
  return DecipherStoredPassword(context_, pair_, text);
}
