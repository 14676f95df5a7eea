#pragma once
// The cipher of plain mode: texts pass unchanged.

#include "PaxContentParser/cipher/CContentCipher.h"

class CPlainTextString final : public CContentCipher {
 public:
  [[nodiscard]] static HRESULT Create(IContentCipher** out);

  HRESULT EncryptText(LPCWSTR text, std::wstring& cipherText) noexcept override;
  HRESULT DecryptText(LPCWSTR cipherText, std::wstring& text) noexcept override;
};
