#pragma once
// The content parser's text ciphers. Besides IYolCryptString they answer
// IContentCipher, which tells a failure from an empty text: the reader must
// know when patient data did not decipher, and the writer must never put a
// text out in the clear because its encryption failed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "YolCryptString.h"
#include "platform/com/ComObject.h"

// Cipher failures of the content parser (facility 4).
inline constexpr HRESULT PAX_E_KEY_DERIVATION = static_cast<HRESULT>(0x80041002);
inline constexpr HRESULT PAX_E_ENCRYPT = static_cast<HRESULT>(0x80041003);
inline constexpr HRESULT PAX_E_DECRYPT = static_cast<HRESULT>(0x80041004);

struct IContentCipher : IYolCryptString {
  [[nodiscard]] virtual HRESULT EncryptText(LPCWSTR text, std::wstring& cipherText) noexcept = 0;
  [[nodiscard]] virtual HRESULT DecryptText(LPCWSTR cipherText, std::wstring& text) noexcept = 0;

 protected:
  ~IContentCipher() override = default;
};
PLATFORM_INTERFACE_ID(IContentCipher, "0C7A2E51-3B8D-4F6A-9E21-5D4C8B7A6F30");

// Gives IYolCryptString's operations on top of IContentCipher's.
class CContentCipher : public platform::ComObject<IContentCipher> {
 public:
  // Unlike the other objects of the server, a cipher answers an interface
  // it does not have with a null pointer.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;
  std::wstring Encrypt(LPCWSTR text) noexcept override;
  std::wstring Decrypt(LPCWSTR text) noexcept override;

 protected:
  void* FindInterface(REFIID iid) noexcept override;

  // The deciphered bytes up to the first zero byte, read as UTF-8; the
  // bytes are wiped. Nothing when they are no UTF-8 text followed at most by
  // zero bytes, which is all a writer enciphers: CBC has no check value, so
  // about one wrong key in 256 still ends in valid padding, and its garbage
  // must not pass for the text (a later save would store it for good).
  static std::optional<std::wstring> TakePlainText(std::vector<std::uint8_t>& plain);
};
