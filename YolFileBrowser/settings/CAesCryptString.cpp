#include "YolFileBrowser/settings/CAesCryptString.h"

#include <cstdint>
#include <optional>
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

HRESULT CreateAesCryptString(IYolCryptString** out) {
  return platform::CreateComObject<CAesCryptString>(out, [](CAesCryptString& cipher) { return cipher.LoadKey(); });
}

HRESULT CAesCryptString::LoadKey() { return LoadPasswordCipherKey(pair_); }

std::wstring CAesCryptString::Encrypt(LPCWSTR text) {
  try {
    const WipedBytes plain{platform::WideToUtf16LeBytes(text ? text : L"")};
    std::optional<std::vector<std::uint8_t>> cipher;
    {
      const std::lock_guard<std::mutex> held(lock_);
      cipher = context_.Encrypt(CipherKind::Aes128Cbc, pair_.key, pair_.iv, plain.bytes);
    }
    if (!cipher) return std::wstring();
    const std::string base64 = platform::crypto::Base64Encode(*cipher);
    return std::wstring(base64.begin(), base64.end());
  } catch (...) {
    return std::wstring();
  }
}

std::wstring CAesCryptString::Decrypt(LPCWSTR text) {
  if (!text || !*text) return std::wstring();
  try {
    const auto cipher = platform::crypto::Base64Decode(platform::WideToUtf8(text));
    if (!cipher || cipher->empty()) return std::wstring();
    std::optional<std::vector<std::uint8_t>> deciphered;
    {
      const std::lock_guard<std::mutex> held(lock_);
      deciphered = context_.Decrypt(CipherKind::Aes128Cbc, pair_.key, pair_.iv, *cipher);
    }
    if (!deciphered) return std::wstring();
    const WipedBytes plain{std::move(*deciphered)};
    std::wstring result = platform::Utf16LeBytesToWide(plain.bytes);
    // The Windows system read the text up to its first zero character.
    result.resize(std::wcslen(result.c_str()));
    return result;
  } catch (...) {
    return std::wstring();
  }
}
