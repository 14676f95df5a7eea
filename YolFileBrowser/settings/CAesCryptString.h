#pragma once
// The password cipher of the browser's files: AES-128 in CBC mode with PKCS
// #5 padding over the UTF-16LE bytes of the text, written as one line of
// Base64. The key and initialisation vector are the installation's pair
// (common/crypto/PasswordCipherKey.h), so the texts other components of the same
// installation wrote read here too. Texts of any length encipher; every
// failure (a text that is not Base64, one enciphered with another pair) gives
// the empty text.
//
// Threads: any; calls take turns on the object's one cipher context.

#include <mutex>
#include <optional>
#include <string>

#include "YolFileBrowser/settings/CPlainTextString.h"
#include "common/crypto/PasswordCipherKey.h"
#include "platform/crypto/Cipher.h"

// Makes the cipher with the installation's pair, making the pair first when
// the installation has none. E_OUTOFMEMORY, or the failure of reading the
// pair; out is written only on success.
[[nodiscard]] HRESULT CreateAesCryptString(IYolCryptString** out);

class CAesCryptString final : public CPlainTextString {
 public:
  CAesCryptString() = default;

  [[nodiscard]] HRESULT LoadKey();

  // The empty text enciphers too (one block of padding, 24 characters).
  std::wstring Encrypt(LPCWSTR text) noexcept override;
  // An empty text gives an empty text.
  std::wstring Decrypt(LPCWSTR text) noexcept override;

  // As Encrypt and Decrypt, for a caller that must tell a failure from a
  // text: nothing when the text does not decipher or the library fails, and
  // a heap that runs out lets std::bad_alloc out.
  std::optional<std::wstring> Encipher(LPCWSTR text);
  std::optional<std::wstring> Decipher(LPCWSTR text);

 private:
  PasswordCipherKey pair_;
  std::mutex lock_;
  platform::crypto::CipherContext context_;
};

// As CreateAesCryptString above, for a caller of Encipher and Decipher.
[[nodiscard]] HRESULT CreateAesCryptString(CAesCryptString** out);
