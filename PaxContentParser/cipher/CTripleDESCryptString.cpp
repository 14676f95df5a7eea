/*
 * Enciphers and deciphers texts with a key and vector that are rebuilt from ContentKeyText in each
 * call, so the object itself holds no secret. FoldKeyText brings the key text to the two lengths
 * needed, and KeyAndIv wipes the results when the call ends. The vector is not stored with the
 * cipher text, so any change to the folding or the key text makes existing texts unreadable.
 */
#include "PaxContentParser/cipher/CTripleDESCryptString.h"

#include <algorithm>

#include "PaxContentParser/cipher/ContentKeyText.h"
#include "platform/com/Boundary.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Cipher.h"
#include "platform/text/Utf.h"

namespace {

using platform::crypto::CipherKind;

constexpr std::size_t kKeyLength = 24;
constexpr std::size_t kIvLength = 8;

// The folded key and vector, wiped when they go.
struct KeyAndIv {
  // Key and vector are folded separately from the whole key text; with a text longer than 8 bytes
  // the vector is therefore not simply the start of the key.
  KeyAndIv() {
    std::string keyText = ContentKeyText();
    key = CTripleDESCryptString::FoldKeyText(keyText, kKeyLength);
    iv = CTripleDESCryptString::FoldKeyText(keyText, kIvLength);
    // The folded copies are all that is needed from here on, so the key text is wiped at once.
    platform::crypto::Wipe(std::span(reinterpret_cast<std::uint8_t*>(keyText.data()), keyText.size()));
  }
  ~KeyAndIv() {
    platform::crypto::Wipe(key);
    platform::crypto::Wipe(iv);
  }
  std::vector<std::uint8_t> key;
  std::vector<std::uint8_t> iv;
};

std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

HRESULT CTripleDESCryptString::Create(IContentCipher** out) {
  return platform::CreateComObject<CTripleDESCryptString>(out, platform::NoInit{});
}

// With length 3, "AB" becomes 41 42 00, padded with zeros. "ABCDE" wraps round: 41^44, 42^45 and
// 43 give 05 07 43.
std::vector<std::uint8_t> CTripleDESCryptString::FoldKeyText(std::string_view bytes, std::size_t length) {
  std::vector<std::uint8_t> folded(length, 0);
  // Keeps the modulo below from dividing by zero.
  if (length == 0) return folded;
  if (bytes.size() <= length) {
    std::copy(bytes.begin(), bytes.end(), folded.begin());
  } else {
    for (std::size_t k = 0; k < bytes.size(); ++k) folded[k % length] ^= static_cast<std::uint8_t>(bytes[k]);
  }
  return folded;
}

HRESULT CTripleDESCryptString::EncryptText(LPCWSTR text, std::wstring& cipherText) noexcept {
  return platform::GuardResult([&] {
    const std::string plain = platform::WideToUtf8(text ? text : L"");
    // Being a local object, it is wiped on every way out of the lambda, including the early error
    // return.
    const KeyAndIv secret;
    const auto cipher = platform::crypto::Encrypt(CipherKind::TripleDesCbc, secret.key, secret.iv, BytesOf(plain));
    if (!cipher) return PAX_E_ENCRYPT;
    cipherText = platform::Utf8ToWide(platform::crypto::Base64Encode(*cipher));
    return S_OK;
  });
}

HRESULT CTripleDESCryptString::DecryptText(LPCWSTR cipherText, std::wstring& text) noexcept {
  return platform::GuardResult([&] {
    // Text that is not Base64 is turned away before any key is built.
    const auto cipher = platform::crypto::Base64Decode(platform::WideToUtf8(cipherText ? cipherText : L""));
    if (!cipher) return PAX_E_DECRYPT;
    const KeyAndIv secret;
    auto plain = platform::crypto::Decrypt(CipherKind::TripleDesCbc, secret.key, secret.iv, *cipher);
    if (!plain) return PAX_E_DECRYPT;
    // Decryption that succeeds does not prove the key was right, so the bytes must still pass the
    // text check before they reach the caller.
    auto deciphered = TakePlainText(*plain);
    if (!deciphered) return PAX_E_DECRYPT;
    text = std::move(*deciphered);
    return S_OK;
  });
}
