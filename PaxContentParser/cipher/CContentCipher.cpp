/*
 * Puts the string-returning Encrypt and Decrypt on top of the derived class's EncryptText and
 * DecryptText, and holds the check that the two block ciphers run on deciphered bytes. The string
 * forms return an empty text on failure, so a caller that must tell failure from an empty text has
 * to use the HRESULT forms.
 */
#include "PaxContentParser/cipher/CContentCipher.h"

#include <algorithm>
#include <string_view>

#include "platform/com/Boundary.h"
#include "platform/crypto/Cipher.h"
#include "platform/text/Utf.h"

std::wstring CContentCipher::Encrypt(LPCWSTR text) noexcept {
  std::wstring cipherText;
  if (FAILED(platform::GuardResult([&] { return EncryptText(text, cipherText); }))) cipherText.clear();
  return cipherText;
}

std::wstring CContentCipher::Decrypt(LPCWSTR text) noexcept {
  std::wstring plain;
  if (FAILED(platform::GuardResult([&] { return DecryptText(text, plain); }))) plain.clear();
  return plain;
}

HRESULT CContentCipher::QueryInterface(REFIID iid, void** out) noexcept {
  const HRESULT hr = ComObject::QueryInterface(iid, out);
  if (hr == E_NOINTERFACE) *out = nullptr;
  return hr;
}

// IContentCipher derives from IYolCryptString, whose id is matched here; all other ids go on to
// ComObject.
void* CContentCipher::FindInterface(REFIID iid) noexcept {
  if (iid == platform::IidOf<IYolCryptString>()) return static_cast<IYolCryptString*>(this);
  return ComObject::FindInterface(iid);
}

// The bytes 41 42 00 00 give "AB", while 41 00 42 give nothing because a non-zero byte follows the
// first zero.
std::optional<std::wstring> CContentCipher::TakePlainText(std::vector<std::uint8_t>& plain) {
  const auto end = std::find(plain.begin(), plain.end(), std::uint8_t{0});
  const bool onlyZerosAfter = std::all_of(end, plain.end(), [](std::uint8_t byte) { return byte == 0; });
  const std::string_view utf8(reinterpret_cast<const char*>(plain.data()),
                              static_cast<std::size_t>(end - plain.begin()));
  std::wstring text = platform::Utf8ToWide(utf8);
  // Well-formed UTF-8 is the only input that comes back unchanged.
  const bool wellFormed = onlyZerosAfter && platform::WideToUtf8(text) == utf8;
  // utf8 is a view of these bytes, so they can be wiped only after the comparison, yet before
  // either return.
  platform::crypto::Wipe(plain);
  if (!wellFormed) return std::nullopt;
  return text;
}
