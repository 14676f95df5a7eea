#include "common/crypto/StoredPasswordCipher.h"

#include <cstdint>
#include <cwchar>
#include <vector>

#include "platform/crypto/Base64.h"
#include "platform/text/Utf.h"

namespace {

using platform::crypto::CipherKind;

// Plain bytes never outlive the call.
struct WipedBytes {
  std::vector<std::uint8_t> bytes;
  ~WipedBytes() { platform::crypto::Wipe(bytes); }
};

}  // namespace

std::optional<std::wstring> EncipherStoredPassword(platform::crypto::CipherContext& context,
                                                   const PasswordCipherKey& pair, std::wstring_view text) {
  const WipedBytes plain{platform::WideToUtf16LeBytes(text)};
  const auto cipher = context.Encrypt(CipherKind::Aes128Cbc, pair.key, pair.iv, plain.bytes);
  if (!cipher) return std::nullopt;
  const std::string base64 = platform::crypto::Base64Encode(*cipher);
  return std::wstring(base64.begin(), base64.end());
}

std::optional<std::wstring> DecipherStoredPassword(platform::crypto::CipherContext& context,
                                                   const PasswordCipherKey& pair, std::wstring_view stored) {
  if (stored.empty()) return std::wstring();
  const auto cipher = platform::crypto::Base64Decode(platform::WideToUtf8(stored));
  if (!cipher || cipher->empty()) return std::nullopt;
  auto deciphered = context.Decrypt(CipherKind::Aes128Cbc, pair.key, pair.iv, *cipher);
  if (!deciphered) return std::nullopt;
  const WipedBytes plain{std::move(*deciphered)};
  // Every text written here is whole UTF-16 units. Under another pair the
  // padding checks out about once in 256 texts, and most of those leave an odd
  // count: taking that garbage would have it written back as the password.
  if (plain.bytes.size() % 2) return std::nullopt;
  std::wstring text = platform::Utf16LeBytesToWide(plain.bytes);
  text.resize(std::wcslen(text.c_str()));
  return text;
}
