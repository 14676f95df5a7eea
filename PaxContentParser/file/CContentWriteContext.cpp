/*
 * Writes the parts of the file that may need enciphering: protected elements, item credentials and
 * remark lists. Where a cipher is used, the text goes through Encipher, which passes its result to
 * Fail, and a text that cannot be enciphered is left out rather than written plain.
 */
#include "PaxContentParser/file/CContentWriteContext.h"

#include "HdpContentAdditional.h"
#include "PaxContentParser/cipher/CTripleDESCryptString.h"
#include "platform/com/ComPtr.h"

bool CContentWriteContext::Encipher(IContentCipher* cipher, const std::wstring& text, std::wstring& cipherText) {
  const HRESULT hr = cipher ? cipher->EncryptText(text.c_str(), cipherText) : PAX_E_ENCRYPT;
  Fail(hr);
  return SUCCEEDED(hr);
}

void CContentWriteContext::ProtectedElement(IContentCipher* cipher, const wchar_t* name, const std::wstring& text) {
  std::wstring cipherText;
  if (Encipher(cipher, text, cipherText)) output_.WriteElementString(name, cipherText);
}

void CContentWriteContext::Credentials(LPCWSTR userName, LPCWSTR password) {
  // A password without a user name is dropped too. A user name without a password is written
  // alone.
  if (!userName || !*userName) return;
  Attribute(L"username", userName);
  if (!password || !*password) return;
  platform::ComPtr<IContentCipher> cipher;
  Fail(CTripleDESCryptString::Create(cipher.ReleaseAndGetAddressOf()));
  std::wstring cipherText;
  if (cipher && Encipher(cipher.Get(), password, cipherText)) Attribute(L"password", cipherText);
}

void CContentWriteContext::RemarkList(IUnknown* holder, IContentCipher* cipher) {
  platform::ComPtr<IHdpCommonRemark> remarks;
  if (FAILED(holder->QueryInterface(platform::IidOf<IHdpCommonRemark>(), remarks.ReleaseAndGetVoidAddress()))) return;
  const LONG count = remarks->GetRemarkCount();
  if (count <= 0) return;
  output_.WriteStartElement(L"remarkList");
  for (LONG position = 0; position < count; ++position) {
    LONG index = 0;
    LPCWSTR name = nullptr;
    LPCWSTR value = nullptr;
    if (FAILED(remarks->GetRemark(position, &index, &name, &value)) || !value || !*value) continue;
    std::wstring text = value;
    // The reader takes a remark's value from its text, so empty values are skipped above, and
    // failed ones here. If every remark is skipped, an empty remarkList remains.
    if (cipher && !Encipher(cipher, value, text)) continue;
    output_.WriteStartElement(L"remark");
    Attribute(L"index", FormatContentUint(index));
    if (name && *name) Attribute(L"name", name);
    output_.WriteString(text);
    output_.WriteEndElement();
  }
  output_.WriteEndElement();
}
