#pragma once
// The cipher of password mode: AES-256-CBC under an Argon2id key from the
// document password and a salt, a fresh random vector before every cipher
// text, Base64 on one line. The same text never gives the same cipher text.

#include "PaxContentParser/cipher/CContentCipher.h"
#include "PaxContentParser/cipher/CPasswordKeyCache.h"

class CPasswordCryptString final : public CContentCipher {
 public:
  // The salt is Base64 text (line ends skipped). E_FAIL when it is no
  // Base64, PAX_E_KEY_DERIVATION when Argon2id refuses it.
  [[nodiscard]] static HRESULT Create(IContentCipher** out, LPCWSTR password, LPCWSTR salt, CPasswordKeyCache& keys);

  // Base64 of 16 random bytes followed by a carriage return and line feed;
  // empty when the random generator fails.
  static std::wstring MakePasswordSalt();

  ~CPasswordCryptString() override;

  HRESULT EncryptText(LPCWSTR text, std::wstring& cipherText) noexcept override;
  HRESULT DecryptText(LPCWSTR cipherText, std::wstring& text) noexcept override;

 private:
  PasswordKey key_{};
};
