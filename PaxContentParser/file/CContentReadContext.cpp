#include "PaxContentParser/file/CContentReadContext.h"

#include "HdpContentAdditional.h"
#include "PaxContentParser/cipher/CPasswordCryptString.h"
#include "PaxContentParser/cipher/CPlainTextString.h"
#include "PaxContentParser/cipher/CTripleDESCryptString.h"
#include "PaxContentParser/file/ContentValueText.h"

#include <optional>

namespace {

// Folds A to Z only, so accented letters that differ in case do not match.
wchar_t FoldCase(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

CContentReadContext::CContentReadContext(platform::xml::XmlReader& input, std::wstring password)
    : input_(input), password_(std::move(password)) {}

bool CContentReadContext::Next(platform::xml::XmlNodeType& type) {
  const HRESULT hr = input_.Read(&type);
  if (FAILED(hr) && !platform::xml::IsXmlDocumentFailure(hr)) readFailure_ = hr;
  // The end of the input may come as a success code other than S_OK, so SUCCEEDED would not stop
  // the loops.
  return hr == S_OK;
}

void CContentReadContext::ReadRemarkList(IUnknown* holder, IContentCipher* cipher) {
  platform::ComPtr<IHdpCommonRemark> remarks;
  if (IsEmptyElement() ||
      FAILED(holder->QueryInterface(platform::IidOf<IHdpCommonRemark>(), remarks.ReleaseAndGetVoidAddress()))) {
    return;
  }
  // Index and name belong to one remark: a remark without them must not
  // take those of the one before.
  bool hasIndex = false;
  LONG index = 0;
  std::wstring name;
  ReadContent(
      L"remarkList",
      [&](const std::wstring& element) {
        if (!SameName(element, L"remark")) return;
        hasIndex = false;
        name.clear();
        ForEachAttribute([&](const std::wstring& attribute, const std::wstring& value) {
          if (SameName(attribute, L"index")) {
            const std::optional<LONG> parsed = ParseContentNumber(value);
            hasIndex = parsed.has_value();
            index = parsed.value_or(0);
          } else if (SameName(attribute, L"name")) {
            name = value;
          }
        });
      },
      [&](const std::wstring& element, const std::wstring& text) {
        if (!SameName(element, L"remark") || !hasIndex) return;
        const std::wstring value = cipher ? Decipher(cipher, text) : text;
        Note(remarks->AddRemark(index, name.c_str(), value.c_str()));
      });
}

std::wstring CContentReadContext::Decipher(IContentCipher* cipher, const std::wstring& text) {
  std::wstring plain;
  const HRESULT hr = cipher ? cipher->DecryptText(text.c_str(), plain) : E_FAIL;
  if (SUCCEEDED(hr)) return plain;
  CipherFailed(hr);
  return {};
}

void CContentReadContext::CipherFailed(HRESULT result) {
  if (result == E_OUTOFMEMORY)
    Note(result);
  else
    decipherFailed_ = true;
}

platform::ComPtr<IContentCipher> CContentReadContext::ItemPasswordCipher(const std::wstring& salt) {
  platform::ComPtr<IContentCipher> cipher;
  const HRESULT hr = salt.empty() ? CTripleDESCryptString::Create(cipher.ReleaseAndGetAddressOf())
                                  : CPasswordCryptString::Create(cipher.ReleaseAndGetAddressOf(), password_.c_str(),
                                                                 salt.c_str(), keys_);
  if (FAILED(hr)) CipherFailed(hr);
  return cipher;
}

platform::ComPtr<IContentCipher> CContentReadContext::BlockCipher(LONG mode, const std::wstring& salt) {
  platform::ComPtr<IContentCipher> cipher;
  HRESULT hr;
  if (mode == 1) {
    hr = CTripleDESCryptString::Create(cipher.ReleaseAndGetAddressOf());
  } else if (mode == 2) {
    hr = CPasswordCryptString::Create(cipher.ReleaseAndGetAddressOf(), password_.c_str(), salt.c_str(), keys_);
  } else {
    hr = CPlainTextString::Create(cipher.ReleaseAndGetAddressOf());
  }
  if (FAILED(hr)) CipherFailed(hr);
  return cipher;
}
