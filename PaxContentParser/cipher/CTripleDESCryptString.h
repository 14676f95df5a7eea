#pragma once
// The cipher of key-text mode and of item passwords: Triple-DES CBC under a
// key and vector folded from the key text, Base64 on one line. The same
// text always gives the same cipher text. Key and vector are made anew in
// every call and wiped after it.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "PaxContentParser/cipher/CContentCipher.h"

class CTripleDESCryptString final : public CContentCipher {
 public:
  [[nodiscard]] static HRESULT Create(IContentCipher** out);

  HRESULT EncryptText(LPCWSTR text, std::wstring& cipherText) noexcept override;
  HRESULT DecryptText(LPCWSTR cipherText, std::wstring& text) noexcept override;

  // The bytes folded into a buffer of the given length: copied when they
  // fit, else XORed in round after round.
  static std::vector<std::uint8_t> FoldKeyText(std::string_view bytes, std::size_t length);
};
