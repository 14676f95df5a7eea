/*
 * Copies texts through unchanged, reading null as an empty text; the copy may allocate, so
 * GuardResult keeps an exception from leaving these noexcept methods.
 */
#include "PaxContentParser/cipher/CPlainTextString.h"

#include "platform/com/Boundary.h"

HRESULT CPlainTextString::Create(IContentCipher** out) {
  return platform::CreateComObject<CPlainTextString>(out, platform::NoInit{});
}

HRESULT CPlainTextString::EncryptText(LPCWSTR text, std::wstring& cipherText) noexcept {
  return platform::GuardResult([&] {
    cipherText = text ? text : L"";
    return S_OK;
  });
}

HRESULT CPlainTextString::DecryptText(LPCWSTR cipherText, std::wstring& text) noexcept {
  return platform::GuardResult([&] {
    text = cipherText ? cipherText : L"";
    return S_OK;
  });
}
