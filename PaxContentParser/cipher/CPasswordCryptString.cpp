/*
 * Takes its key from the caller's CPasswordKeyCache while the object is created, then uses it for
 * each text until the destructor wipes it. EncryptText stores the random vector in front of the
 * enciphered bytes, and DecryptText splits the decoded bytes at the same place, so both must agree
 * on kIvLength. A change to this layout makes texts already written unreadable.
 */
#include "PaxContentParser/cipher/CPasswordCryptString.h"

#include <algorithm>

#include "platform/com/Boundary.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Cipher.h"
#include "platform/crypto/Random.h"
#include "platform/text/Utf.h"

namespace {

using platform::crypto::CipherKind;

constexpr std::size_t kIvLength = 16;
constexpr std::size_t kSaltLength = 16;

// The result is a view, so the string must outlive it.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

HRESULT CPasswordCryptString::Create(IContentCipher** out, LPCWSTR password, LPCWSTR salt, CPasswordKeyCache& keys) {
  const auto saltBytes = platform::crypto::Base64Decode(platform::WideToUtf8(salt ? salt : L""));
  if (!saltBytes) return E_FAIL;
  std::string passwordBytes = platform::WideToUtf8(password ? password : L"");
  // Reads passwordBytes by reference and writes key_ directly, so the password may be wiped only
  // after CreateComObject has returned.
  auto derive = [&](CPasswordCryptString& cipher) { return keys.Derive(passwordBytes, *saltBytes, cipher.key_); };
  const HRESULT hr = platform::CreateComObject<CPasswordCryptString>(out, derive);
  platform::crypto::Wipe(std::span(reinterpret_cast<std::uint8_t*>(passwordBytes.data()), passwordBytes.size()));
  return hr;
}

std::wstring CPasswordCryptString::MakePasswordSalt() {
  std::uint8_t salt[kSaltLength];
  if (!platform::crypto::RandomBytes(salt)) return {};
  return platform::Utf8ToWide(platform::crypto::Base64Encode(salt) + "\r\n");
}

CPasswordCryptString::~CPasswordCryptString() { platform::crypto::Wipe(key_); }

// The function is noexcept, so an exception such as a failed allocation has to become an HRESULT
// here or it would end the process.
HRESULT CPasswordCryptString::EncryptText(LPCWSTR text, std::wstring& cipherText) noexcept try {
  std::vector<std::uint8_t> iv(kIvLength);
  if (!platform::crypto::RandomBytes(iv)) return PAX_E_ENCRYPT;
  const std::string plain = platform::WideToUtf8(text ? text : L"");
  const auto cipher = platform::crypto::Encrypt(CipherKind::Aes256Cbc, key_, iv, BytesOf(plain));
  if (!cipher) return PAX_E_ENCRYPT;
  // A 5-byte text pads to one 16-byte block; with the vector that makes 32 bytes, or 44 Base64
  // characters.
  iv.insert(iv.end(), cipher->begin(), cipher->end());
  cipherText = platform::Utf8ToWide(platform::crypto::Base64Encode(iv));
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPasswordCryptString::DecryptText(LPCWSTR cipherText, std::wstring& text) noexcept try {
  const auto bytes = platform::crypto::Base64Decode(platform::WideToUtf8(cipherText ? cipherText : L""));
  // Padding makes even an empty text fill one block, so the shortest valid input is vector plus
  // block, 32 bytes.
  if (!bytes || bytes->size() < 2 * kIvLength) return PAX_E_DECRYPT;
  const std::span all(*bytes);
  auto plain = platform::crypto::Decrypt(CipherKind::Aes256Cbc, key_, all.first(kIvLength), all.subspan(kIvLength));
  if (!plain) return PAX_E_DECRYPT;
  auto deciphered = TakePlainText(*plain);
  if (!deciphered) return PAX_E_DECRYPT;
  // Assigned only once every check has passed; the failure returns above leave the caller's text
  // as it was.
  text = std::move(*deciphered);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}
