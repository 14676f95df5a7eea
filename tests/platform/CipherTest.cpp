/*
 * Checks the CBC encryption and decryption helpers against fixed answers from the OpenSSL command
 * line, then their refusals, then the random and wipe helpers. Encrypt and Decrypt return an
 * optional that is empty on refusal, so the tests check for a value before using the ciphertext.
 */
#include "platform/crypto/Cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "platform/crypto/Base64.h"
#include "platform/crypto/Random.h"

namespace {

using platform::crypto::CipherKind;
using Bytes = std::vector<std::uint8_t>;

Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Known answers made with "openssl enc -des-ede3-cbc" and "-aes-256-cbc -K <key> -iv <iv> -a -A".
TEST(Cipher, MatchesOpenSslCommandLine) {
  // The text fills the first 16 of the 24 key bytes, and the other eight stay zero.
  Bytes desKey(24, 0);
  const std::string_view desText = "Tulip7Marsh9Gate";
  std::copy(desText.begin(), desText.end(), desKey.begin());
  const Bytes desIv{0x26, 0x06, 0x04, 0x50, 0x37, 0x56, 0x39, 0x04};
  const Bytes aesKey = Of("0123456789abcdef0123456789ABCDEF");
  const Bytes aesIv = Of("fedcba9876543210");
  struct Case {
    CipherKind kind;
    // The rows refer to the key and IV buffers above, which must outlive the table.
    const Bytes& key;
    const Bytes& iv;
    std::string plain;
    const char* base64;
  };
  // Padding adds at least one byte, so empty input gives one block, and input of exactly one block
  // gives two: eight bytes become 16 under Triple DES, and 16 become 32 under AES.
  const Case cases[] = {
      {CipherKind::TripleDesCbc, desKey, desIv, "", "UEq83XECH68="},
      {CipherKind::TripleDesCbc, desKey, desIv, "Patient 42", "g0mVelaRoPWsJfAQrcS5Jv=="},
      {CipherKind::TripleDesCbc, desKey, desIv, "12345678", "8LrHJ7NxSjSuATgAeZ2+0O=="},
      {CipherKind::Aes256Cbc, aesKey, aesIv, "", "P2HPmSSqX+QpEns+hfKBDp=="},
      {CipherKind::Aes256Cbc, aesKey, aesIv, "Patient 42", "hWRloML3Fr4vbxxjF+cY5w=="},
      {CipherKind::Aes256Cbc, aesKey, aesIv, "0123456789abcdef", "pyIq2NN9/KcZiog4zevaUzFaRrDBCn294e+RNBaABzi="},
  };
  for (const Case& c : cases) {
    const auto cipher = platform::crypto::Encrypt(c.kind, c.key, c.iv, Of(c.plain));
    ASSERT_TRUE(cipher.has_value()) << c.plain;
    EXPECT_EQ(platform::crypto::Base64Encode(*cipher), c.base64) << c.plain;
    EXPECT_EQ(platform::crypto::Decrypt(c.kind, c.key, c.iv, *cipher), Of(c.plain)) << c.plain;
  }
}

TEST(Cipher, RefusesWrongSizesAndBadPadding) {
  const Bytes key(32, 7), iv(16, 9);
  // AES-256 needs a 32-byte key and a 16-byte IV, and Triple DES must refuse the 32-byte key.
  EXPECT_FALSE(platform::crypto::Encrypt(CipherKind::Aes256Cbc, Bytes(31, 7), iv, Of("x")));
  EXPECT_FALSE(platform::crypto::Encrypt(CipherKind::Aes256Cbc, key, Bytes(8, 9), Of("x")));
  EXPECT_FALSE(platform::crypto::Encrypt(CipherKind::TripleDesCbc, key, Bytes(8, 9), Of("x")));
  // Not a whole block, and a block whose padding a wrong key spoils.
  EXPECT_FALSE(platform::crypto::Decrypt(CipherKind::Aes256Cbc, key, iv, Bytes(15, 1)));
  const auto cipher = platform::crypto::Encrypt(CipherKind::Aes256Cbc, key, iv, Of("some patient text"));
  ASSERT_TRUE(cipher);
  Bytes tampered = *cipher;
  // Changing the last ciphertext byte garbles the whole last block on decryption. The padding may
  // by chance still look valid, so the check is that the original text does not come back, not
  // that decryption fails.
  tampered.back() ^= 0x5A;
  EXPECT_NE(platform::crypto::Decrypt(CipherKind::Aes256Cbc, key, iv, tampered), Of("some patient text"));
}

TEST(Cipher, RandomBytesDifferAndWipeClears) {
  Bytes a(16), b(16);
  ASSERT_TRUE(platform::crypto::RandomBytes(a));
  ASSERT_TRUE(platform::crypto::RandomBytes(b));
  // Two equal 16-byte draws have a chance of one in 2^128.
  EXPECT_NE(a, b);
  platform::crypto::Wipe(a);
  // Comparing with 16 zero bytes also shows that wiping keeps the buffer's size.
  EXPECT_EQ(a, Bytes(16, 0));
}

}  // namespace
