/*
 * Passes texts through unchanged in both directions, turning a null text into an empty one and
 * returning S_OK.
 */
#include "PaxContentParser/CPlainTextString.h"

HRESULT CPlainTextString::Create(IContentCipher** out) {
  return platform::CreateComObject<CPlainTextString>(out, platform::NoInit{});
}

HRESULT CPlainTextString::EncryptText(LPCWSTR text, std::wstring& cipherText) {
  cipherText = text ? text : L"";
  return S_OK;
}

HRESULT CPlainTextString::DecryptText(LPCWSTR cipherText, std::wstring& text) {
  text = cipherText ? cipherText : L"";
  return S_OK;
}
