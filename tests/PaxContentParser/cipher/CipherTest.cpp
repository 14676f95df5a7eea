/*
 * Tests the three text ciphers behind IContentCipher: one keyed by a key text, one by a password
 * and salt, and one that changes nothing. Cipher texts made with outside tools pin the stored
 * formats, while round trips cover output that differs on each call. The helpers create a cipher
 * and check the result code, so a test can call straight into it. Password tests each own a key
 * cache, so nothing derived in one test affects another.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "PaxContentParser/cipher/CPasswordCryptString.h"
#include "PaxContentParser/cipher/CPlainTextString.h"
#include "PaxContentParser/cipher/CTripleDESCryptString.h"
#include "platform/com/ComPtr.h"
#include "platform/crypto/Base64.h"

namespace {

using platform::ComPtr;

// Known answers below were made with the outside tools:
//   printf '%s' TEXT | openssl enc -des-ede3-cbc -K <folded key> -iv <folded vector> -a -A
//   printf '%s' PASSWORD | argon2 0123456789abcdef -id -t 1 -k 47104 -p 1 -l 32 -r
//   (printf fedcba9876543210; printf '%s' TEXT | openssl enc -aes-256-cbc -K <argon2 key> -iv <hex of it>) | base64
constexpr const wchar_t* kSalt = L"MDEyMzQ1Njc4OWFiY2RlZg==";  // "0123456789abcdef"

ComPtr<IContentCipher> KeyTextCipher() {
  ComPtr<IContentCipher> cipher;
  EXPECT_EQ(CTripleDESCryptString::Create(cipher.ReleaseAndGetAddressOf()), S_OK);
  return cipher;
}

// The cache is passed by reference; the tests declare it before the ciphers they keep, so it
// outlives them.
ComPtr<IContentCipher> PasswordCipher(LPCWSTR password, LPCWSTR salt, CPasswordKeyCache& keys) {
  ComPtr<IContentCipher> cipher;
  EXPECT_EQ(CPasswordCryptString::Create(cipher.ReleaseAndGetAddressOf(), password, salt, keys), S_OK);
  return cipher;
}

// Sets the key text through the environment for the lifetime of the object. The destructor removes
// the variable, so tests that follow see the default again.
class ScopedKeyText {
 public:
  explicit ScopedKeyText(const char* value) { ::setenv("PAX_CONTENT_KEY_TEXT", value, 1); }
  ~ScopedKeyText() { ::unsetenv("PAX_CONTENT_KEY_TEXT"); }
};

TEST(KeyTextCipher, MatchesTheOutsideToolAndRoundTrips) {
  // The empty text gives 12 Base64 characters, which is one 8-byte block of padding alone. Eight
  // characters fill a block exactly and still gain a padding block, giving 16 bytes.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"", L"UEq83XECH68="},
      {L"Patient 42", L"g0aNjrhMlWLbTwSDuoR2Bw=="},
      {L"12345678", L"8LgFN4NxLqEeINbDfF0+4A=="},
      {L"\u60a3\u8005 \u5c71\u7530", L"y5VwwUF/15/KhP4y/8QPcA=="},
  };
  const ComPtr<IContentCipher> cipher = KeyTextCipher();
  for (const auto& [plain, expected] : cases) {
    EXPECT_EQ(cipher->Encrypt(plain), expected) << expected;
    EXPECT_EQ(cipher->Encrypt(plain), expected) << "the same text gives the same cipher text";
    EXPECT_EQ(cipher->Decrypt(expected), plain) << expected;
  }
  // Some Base64 encoders break long output into lines; a text of this length would reveal that.
  const std::wstring longText(5000, L'\u65e5');
  const std::wstring longCipher = cipher->Encrypt(longText.c_str());
  EXPECT_EQ(longCipher.find_first_of(L"\r\n"), std::wstring::npos);
  EXPECT_EQ(cipher->Decrypt(longCipher.c_str()), longText);
}

TEST(KeyTextCipher, KeyTextIsASettingWithTheSystemDefault) {
  // Encrypted before the variable is set, so this result belongs to the default key.
  const std::wstring underDefault = KeyTextCipher()->Encrypt(L"Patient 42");
  ScopedKeyText setting("A much longer key text, 30 ch!");
  const ComPtr<IContentCipher> cipher = KeyTextCipher();
  // The key text has 30 characters, so its last 6 are folded onto its first 6.
  EXPECT_EQ(cipher->Encrypt(L"Patient 42"), L"w6wBbPM9SLyOmtvvA3Yy6Q==") << "a key text past 24 bytes is folded";
  std::wstring plain;
  const HRESULT hr = cipher->DecryptText(underDefault.c_str(), plain);
  // Decrypting with the wrong key may fail on the padding or, by chance, yield other text, so both
  // outcomes pass.
  EXPECT_TRUE(FAILED(hr) || plain != L"Patient 42");
}

// A short text is filled up with zeros. In a longer one, the bytes past the size are XORed in from
// the start again: with size 8, the ninth letter 'i' lands on 'a' and the tenth, 'j', on 'b'.
TEST(KeyTextCipher, FoldsTheKeyText) {
  using Bytes = std::vector<std::uint8_t>;
  EXPECT_EQ(CTripleDESCryptString::FoldKeyText("abc", 5), (Bytes{'a', 'b', 'c', 0, 0}));
  EXPECT_EQ(CTripleDESCryptString::FoldKeyText("abcdefghij", 8),
            (Bytes{'a' ^ 'i', 'b' ^ 'j', 'c', 'd', 'e', 'f', 'g', 'h'}));
  EXPECT_EQ(CTripleDESCryptString::FoldKeyText("", 8), Bytes(8, 0));
}

TEST(PasswordCipher, DecryptsTheOutsideToolsCipherTexts) {
  CPasswordKeyCache keys;
  // The text decodes to 32 bytes: the 16-byte vector in front, then one AES block holding the
  // padded plain text.
  EXPECT_EQ(PasswordCipher(L"Secret", kSalt, keys)->Decrypt(L"ZmRpV3CdOZf9XjK6OjFuMU0u7cKrzu4/XcPKtkNiYY2="),
            L"Patient 42");
  EXPECT_EQ(PasswordCipher(L"\u79d8\u5bc6", kSalt, keys)->Decrypt(L"ZmCbR2ThRKt9ZqY1CdEcLKEWvPICXH6nI0WOEzL0X17="),
            L"\u5c71\u7530 \u592a\u90ce");
  // A salt with the line end the writer puts after it derives the same key.
  EXPECT_EQ(PasswordCipher(L"Secret", L"MDLvPcS7Lhv6ZTFgE7GzHw==\r\n", keys)
                ->Decrypt(L"ZmRpV3CdOZf9XjK6OjFuMU0u7cKrzu4/XcPKtkNiYY2="),
            L"Patient 42");
  std::wstring plain;
  // This password differs from the right one only in the case of its first letter.
  EXPECT_EQ(PasswordCipher(L"secret", kSalt, keys)->DecryptText(L"ZmRpV3CdOZf9XjK6OjFuMU0u7cKrzu4/XcPKtkNiYY2=", plain),
            PAX_E_DECRYPT)
      << "a wrong password";
}

// CBC carries no check value: about one wrong key in 256 still ends in valid
// padding. Its garbage must not pass for the text, or a later save would
// store it in place of the patient's.
TEST(PasswordCipher, AWrongPasswordNeverYieldsGarbageForTheText) {
  CPasswordKeyCache keys;
  const ComPtr<IContentCipher> right = PasswordCipher(L"doc", kSalt, keys);
  const ComPtr<IContentCipher> wrong = PasswordCipher(L"other", kSalt, keys);
  int accepted = 0;
  // By padding alone, about 2000 / 256, or 8, of these attempts would be accepted. Each round
  // gives the wrong key new input, because Encrypt uses a fresh vector.
  for (int i = 0; i < 2000; ++i) {
    const std::wstring cipherText = right->Encrypt(L"Yamada Taro, born 1961-04-01, ward 7 east");
    std::wstring plain;
    if (wrong->DecryptText(cipherText.c_str(), plain) == S_OK) ++accepted;
  }
  EXPECT_EQ(accepted, 0);
}

TEST(PasswordCipher, EncryptsWithAFreshVectorEveryTime) {
  CPasswordKeyCache keys;
  const ComPtr<IContentCipher> cipher = PasswordCipher(L"Secret", kSalt, keys);
  const std::wstring first = cipher->Encrypt(L"Patient 42");
  const std::wstring second = cipher->Encrypt(L"Patient 42");
  EXPECT_NE(first, second);
  EXPECT_EQ(cipher->Decrypt(first.c_str()), L"Patient 42");
  EXPECT_EQ(cipher->Decrypt(second.c_str()), L"Patient 42");
  const std::wstring empty = cipher->Encrypt(L"");
  // An empty text still needs a padding block, so 16 + 16 = 32 bytes become 44 Base64 characters.
  EXPECT_EQ(empty.size(), 44u) << "vector and one block";
  // Starts non-empty, so the check below proves that DecryptText stored an empty result.
  std::wstring plain = L"x";
  EXPECT_EQ(cipher->DecryptText(empty.c_str(), plain), S_OK);
  EXPECT_EQ(plain, L"");
}

TEST(PasswordCipher, RefusesBadSaltsAndShortCipherTexts) {
  CPasswordKeyCache keys;
  ComPtr<IContentCipher> cipher;
  // The two failures have separate codes: a salt that is not Base64 gives E_FAIL, while one that
  // decodes but is too short fails in the key derivation.
  EXPECT_EQ(CPasswordCryptString::Create(cipher.ReleaseAndGetAddressOf(), L"pw", L"not base64!", keys), E_FAIL);
  EXPECT_EQ(CPasswordCryptString::Create(cipher.ReleaseAndGetAddressOf(), L"pw", L"AAECAw==", keys),
            PAX_E_KEY_DERIVATION)
      << "4 bytes of salt";
  EXPECT_FALSE(cipher);

  cipher = PasswordCipher(L"pw", kSalt, keys);
  std::wstring plain;
  for (const wchar_t* bad :
       {L"", L"@@@@", L"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==", L"AAAAAAAAAAAAAAAAAAAAAA=="}) {
    // The same bad input is reported in two ways: DecryptText returns an error code, while Decrypt
    // can only answer with an empty text.
    EXPECT_EQ(cipher->DecryptText(bad, plain), PAX_E_DECRYPT) << bad;
    EXPECT_EQ(cipher->Decrypt(bad), L"") << bad;
  }
  EXPECT_EQ(KeyTextCipher()->DecryptText(L"@@@@", plain), PAX_E_DECRYPT);
}

TEST(PasswordCipher, DerivesEachKeyOncePerPasswordAndSalt) {
  CPasswordKeyCache keys;
  // The ciphers are dropped at once, so the count can stay at 1 only if the cache itself keeps the
  // key. A new password and then a new salt each add one derivation, making 3.
  for (int i = 0; i < 3; ++i) PasswordCipher(L"Secret", kSalt, keys);
  EXPECT_EQ(keys.Derivations(), 1u);
  PasswordCipher(L"Other", kSalt, keys);
  PasswordCipher(L"Secret", L"ZmZmE3SmFAh7UfC0BrStCT==", keys);
  EXPECT_EQ(keys.Derivations(), 3u);
}

TEST(PasswordCipher, SaltIsSixteenRandomBytesWithALineEnd) {
  const std::wstring first = CPasswordCryptString::MakePasswordSalt();
  const std::wstring second = CPasswordCryptString::MakePasswordSalt();
  // 16 bytes make 24 Base64 characters, and the line end adds two more.
  ASSERT_EQ(first.size(), 26u);
  EXPECT_EQ(first.substr(24), L"\r\n");
  EXPECT_NE(first, second);
  // Base64 and the line end are plain ASCII, so copying the wide characters into a narrow string
  // loses nothing. The decoder has to accept the trailing line end.
  const auto bytes = platform::crypto::Base64Decode(std::string(first.begin(), first.end()));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 16u);
}

TEST(PlainCipher, PassesTextsUnchangedAndAnswersBothInterfaces) {
  ComPtr<IContentCipher> cipher;
  ASSERT_EQ(CPlainTextString::Create(cipher.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(cipher->Encrypt(L"\u5c71\u7530"), L"\u5c71\u7530");
  EXPECT_EQ(cipher->Decrypt(L"x"), L"x");
  ComPtr<IYolCryptString> asCryptString;
  ASSERT_EQ(cipher.As(asCryptString), S_OK);
  EXPECT_EQ(asCryptString->Decrypt(L"y"), L"y");
}

TEST(Ciphers, AnswerTheirInterfacesOnOnePointerAndNullForOthers) {
  CPasswordKeyCache keys;
  ComPtr<IContentCipher> plain;
  ASSERT_EQ(CPlainTextString::Create(plain.ReleaseAndGetAddressOf()), S_OK);
  const std::pair<const char*, ComPtr<IContentCipher>> ciphers[] = {
      {"plain", plain}, {"key text", KeyTextCipher()}, {"password", PasswordCipher(L"pw", kSalt, keys)}};
  for (const auto& [name, cipher] : ciphers) {
    void* unknown = nullptr;
    void* cryptString = nullptr;
    ASSERT_EQ(cipher->QueryInterface(platform::IidOf<IUnknown>(), &unknown), S_OK) << name;
    ASSERT_EQ(cipher->QueryInterface(platform::IidOf<IYolCryptString>(), &cryptString), S_OK) << name;
    // Both pointers are compared as void*, so the test demands the same address and not merely the
    // same object.
    EXPECT_EQ(unknown, cryptString) << name;
    // A successful QueryInterface hands over a reference, which has to be released for each
    // pointer.
    static_cast<IUnknown*>(unknown)->Release();
    static_cast<IYolCryptString*>(cryptString)->Release();

    int marker = 0;
    // Starting from a non-null pointer proves that a refused query sets it to null, as COM
    // requires.
    void* other = &marker;
    EXPECT_EQ(cipher->QueryInterface(platform::IidOf<IClassFactory>(), &other), E_NOINTERFACE) << name;
    EXPECT_EQ(other, nullptr) << name;
  }
}

}  // namespace
