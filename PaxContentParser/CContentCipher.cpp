/*
 * Reduces the HRESULT-returning EncryptText and DecryptText to IYolCryptString's string-returning
 * calls. A failure comes back as an empty string, so callers who must tell it from an empty text
 * use the HRESULT forms.
 */
#include "PaxContentParser/CContentCipher.h"

std::wstring CContentCipher::Encrypt(LPCWSTR text) {
  std::wstring cipherText;
  return SUCCEEDED(EncryptText(text, cipherText)) ? cipherText : std::wstring();
}

std::wstring CContentCipher::Decrypt(LPCWSTR text) {
  std::wstring plain;
  return SUCCEEDED(DecryptText(text, plain)) ? plain : std::wstring();
}

void* CContentCipher::FindInterface(REFIID iid) {
  if (iid == platform::IidOf<IYolCryptString>()) return static_cast<IYolCryptString*>(this);
  return ComObject::FindInterface(iid);
}
