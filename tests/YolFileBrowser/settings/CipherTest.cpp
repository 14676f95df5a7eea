/*
 * Checks the AES text cipher through a fixture that keeps the registry in a temporary folder, so a
 * test starts with no stored key and IV. A cipher made in that state creates the pair itself,
 * while SetPair stores a known one and therefore has to run before MakeCipher. The openssl program
 * checks the format independently in both directions, with Hex handing it the same pair. Further
 * tests cover bad input, damaged pairs and use from several threads, and the last one covers the
 * plain-text implementation of the same interface.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "ScopedVariable.h"
#include "SettingsFiles.h"
#include "YolFileBrowser/settings/CAesCryptString.h"
#include "YolFileBrowser/settings/CPlainTextString.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// The pair a test installation is given; only tests put it on a command line.
constexpr const wchar_t* kTestKey = L"0123456789abcdef";
// Key and IV are 16 ASCII characters each, so Hex turns each into 32 digits, the 16 bytes that
// aes-128-cbc takes.
constexpr const wchar_t* kTestIv = L"fedcba9876543210";

// Gives at least two digits per character, so L"01" becomes "3031". The result matches the pair's
// bytes only while the characters stay below 0x100; the buffer has room for eight digits and the
// terminator.
std::string Hex(const wchar_t* text) {
  std::string hex;
  char digits[9];
  for (const wchar_t* c = text; *c; ++c) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(*c));
    hex += digits;
  }
  return hex;
}

// Text of the given length in characters, mixing ASCII, Latin, CJK and
// characters outside the Basic Multilingual Plane.
std::wstring MixedText(size_t length) {
  // The pattern repeats by index, so a text of 7 is "Patient" and longer ones reach the accented,
  // CJK and emoji characters.
  const std::wstring pattern = L"Patient \u00e9\u6f22\U0001F600-";
  std::wstring text;
  while (text.size() < length) text += pattern[text.size() % pattern.size()];
  return text;
}

class CipherTest : public testing::Test {
 protected:
  // A null argument leaves that value unwritten but does not remove one stored earlier. A failed
  // ASSERT here returns from this helper only, not from the calling test.
  void SetPair(const wchar_t* key, const wchar_t* iv) {
    platform::RegistryKey store;
    ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, kPasswordCipherRegistryKey, store),
              S_OK);
    if (key) {
      ASSERT_EQ(store.SetString(kPasswordCipherKeyValue, key), S_OK);
    }
    if (iv) {
      ASSERT_EQ(store.SetString(kPasswordCipherIvValue, iv), S_OK);
    }
  }
  std::wstring StoredValue(const wchar_t* name) {
    platform::RegistryKey store;
    std::wstring value;
    if (FAILED(platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, kPasswordCipherRegistryKey, store)) ||
        FAILED(store.GetString(name, value)))
      return L"<none>";
    return value;
  }
  ComPtr<IYolCryptString> MakeCipher() {
    ComPtr<IYolCryptString> cipher;
    // ASSERT_EQ cannot be used in a function that returns a value, so after a failure the caller
    // gets whatever pointer the creation left.
    EXPECT_EQ(CreateAesCryptString(cipher.ReleaseAndGetAddressOf()), S_OK);
    return cipher;
  }

  // Members are built in this order and destroyed in reverse. The folders must come before the
  // variables that name them, so that they exist for as long as the variables point there.
  TemporaryFolder registry_;
  TemporaryFolder runtime_;
  ScopedVariable registryVariable_{"VYRA_REGISTRY_FOLDER", registry_.Path().string()};
  ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.Path().string()};
};

TEST_F(CipherTest, TextsOfAnyLengthRoundTrip) {
  const auto cipher = MakeCipher();
  ASSERT_TRUE(cipher);
  // A character of the Basic Multilingual Plane takes two bytes in UTF-16, so 7 characters leave a
  // 16-byte AES block short and 8 fill it exactly, which forces a whole extra block of padding.
  // The lengths around 1024 and the large ones look for trouble at buffer boundaries.
  for (size_t length : {0u, 1u, 7u, 8u, 63u, 1023u, 1024u, 1025u, 2048u, 5000u}) {
    const std::wstring text = MixedText(length);
    const std::wstring enciphered = cipher->Encrypt(text.c_str());
    EXPECT_FALSE(enciphered.empty()) << length;
    EXPECT_EQ(enciphered.find_first_of(L"\r\n"), std::wstring::npos) << length;
    EXPECT_NE(enciphered, text) << length;
    EXPECT_EQ(cipher->Decrypt(enciphered.c_str()), text) << length;
  }
}

TEST_F(CipherTest, EmptyTextEnciphersToOneBlockOfPadding) {
  const auto cipher = MakeCipher();
  const std::wstring enciphered = cipher->Encrypt(L"");
  // No text still gives one 16-byte block of padding, and base64 writes 16 bytes as 24 characters.
  EXPECT_EQ(enciphered.size(), 24u);
  EXPECT_EQ(cipher->Encrypt(nullptr), enciphered);
  EXPECT_EQ(cipher->Decrypt(enciphered.c_str()), L"");
  EXPECT_EQ(cipher->Decrypt(L""), L"");
  EXPECT_EQ(cipher->Decrypt(nullptr), L"");
}

TEST_F(CipherTest, OpensslDeciphersOurTextToItsUtf16LeBytes) {
  SetPair(kTestKey, kTestIv);
  const auto cipher = MakeCipher();
  TemporaryFolder files;
  const std::wstring text = MixedText(300);
  WriteWholeFile(files.File("cipher.b64"), platform::WideToUtf8(cipher->Encrypt(text.c_str())) + "\n");

  // With -K and -iv openssl uses the raw values instead of deriving them from a passphrase, and -A
  // makes it read the base64 as a single line.
  const ProgramResult result =
      RunProgram({"openssl", "enc", "-d", "-aes-128-cbc", "-K", Hex(kTestKey), "-iv", Hex(kTestIv), "-base64", "-A",
                  "-in", files.File("cipher.b64").string(), "-out", files.File("plain.bin").string()});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  // The comparison is made on bytes, so it also fixes the byte order and the surrogate pairs used
  // for characters such as the emoji.
  const auto expected = platform::WideToUtf16LeBytes(text);
  EXPECT_EQ(ReadWholeFile(files.File("plain.bin")), std::string(expected.begin(), expected.end()));
}

TEST_F(CipherTest, DeciphersWhatOpensslEnciphersWithTheSamePair) {
  SetPair(kTestKey, kTestIv);
  TemporaryFolder files;
  const std::wstring text = L"share password \u00e9\U0001F600";
  const auto bytes = platform::WideToUtf16LeBytes(text);
  WriteWholeFile(files.File("plain.bin"), std::string(bytes.begin(), bytes.end()));
  const ProgramResult result = RunProgram({"openssl", "enc", "-e", "-aes-128-cbc", "-K", Hex(kTestKey), "-iv",
                                           Hex(kTestIv), "-base64", "-A", "-in", files.File("plain.bin").string()});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  // Line ends after the base64 belong to the program's output, not to the enciphered text, so they
  // are cut off before Decrypt sees it.
  std::string base64 = result.output;
  while (!base64.empty() && (base64.back() == '\n' || base64.back() == '\r')) base64.pop_back();
  EXPECT_EQ(MakeCipher()->Decrypt(platform::Utf8ToWide(base64).c_str()), text);
}

TEST_F(CipherTest, BadInputAndAnotherPairGiveTheEmptyText) {
  SetPair(kTestKey, kTestIv);
  const std::wstring enciphered = MakeCipher()->Encrypt(L"secret");
  // Only the key changes. All inputs here are fixed, so the result of deciphering with the wrong
  // key is the same on every run.
  SetPair(L"ABCDEFGHIJKLMNOP", kTestIv);
  const auto other = MakeCipher();
  EXPECT_EQ(other->Decrypt(enciphered.c_str()), L"");

  // "secret" is 12 bytes in UTF-16 and is padded to one block, or 24 base64 characters. Without
  // the last four, 15 bytes remain, which is no whole block.
  const std::wstring truncated = enciphered.substr(0, enciphered.size() - 4);
  // The four extra characters follow a complete enciphered text, so the input is both long and
  // wrong only at its end.
  const std::wstring oversized = other->Encrypt(MixedText(4000).c_str()) + L"AAAA";
  for (const wchar_t* bad : {L"not base64!", L"QUJD", L"====", L"\u00e9\u00e9\u00e9\u00e9", truncated.c_str(),
                             L"AAAAAAAAAAAAAAAAAAAAAA==", oversized.c_str()})
    EXPECT_EQ(other->Decrypt(bad), L"") << platform::WideToUtf8(bad);
}

TEST_F(CipherTest, PairIsMadeOnceFromPrintableCharactersAndKept) {
  // No pair is stored yet, so making this cipher creates the one that the rest of the test
  // examines.
  const std::wstring enciphered = MakeCipher()->Encrypt(L"secret");
  const std::wstring key = StoredValue(kPasswordCipherKeyValue);
  const std::wstring iv = StoredValue(kPasswordCipherIvValue);
  for (const std::wstring& value : {key, iv}) {
    ASSERT_EQ(value.size(), 16u);
    // The range runs from '!' to '~', the printable ASCII characters without the blank.
    for (wchar_t c : value) EXPECT_TRUE(c >= L'!' && c <= L'~') << static_cast<int>(c);
  }
  EXPECT_NE(key, iv);
  // A second cipher has to read the stored pair; if it made a new one, the earlier text would no
  // longer decipher.
  EXPECT_EQ(MakeCipher()->Decrypt(enciphered.c_str()), L"secret");
  EXPECT_EQ(StoredValue(kPasswordCipherKeyValue), key);
  EXPECT_EQ(FileMode(registry_.File("HKEY_CURRENT_USER.reg")), 0600u);
}

TEST_F(CipherTest, ThreadsMakingThePairAtOnceAgreeOnOne) {
  constexpr int kThreads = 8;
  std::vector<std::wstring> results(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop goes on changing it. Each thread writes only
    // its own element, so the vector needs no lock.
    threads.emplace_back([&, i] {
      ComPtr<IYolCryptString> cipher;
      if (SUCCEEDED(CreateAesCryptString(cipher.ReleaseAndGetAddressOf())))
        results[static_cast<size_t>(i)] = cipher->Encrypt(L"same");
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, results[0]);
  // If every thread had failed, the results would all be empty and still equal. Comparing with a
  // cipher made afterwards rules that out and shows that the agreed pair is the stored one.
  EXPECT_EQ(MakeCipher()->Encrypt(L"same"), results[0]);
}

TEST_F(CipherTest, DamagedPairIsRefusedAndLeftAlone) {
  struct Case {
    const char* label;
    const wchar_t* key;
    const wchar_t* iv;
  };
  // The blank and non-ASCII cases are a full 16 characters long, so they can be refused only for
  // the character itself.
  const Case cases[] = {
      {"key only", kTestKey, nullptr},
      {"short key", L"0123456789", kTestIv},
      {"blank in key", L"0123456789 abcde", kTestIv},
      {"non-ASCII iv", kTestKey, L"fedcba987654321\u00e9"},
  };
  for (const Case& c : cases) {
    (void)platform::DeleteRegistryTree(platform::RegistryRoot::CurrentUser, kPasswordCipherRegistryKey);
    // The tree is deleted first because SetPair skips a null value, and one left by an earlier
    // case would otherwise complete the pair.
    SetPair(c.key, c.iv);
    ComPtr<IYolCryptString> cipher;
    EXPECT_EQ(CreateAesCryptString(cipher.ReleaseAndGetAddressOf()), E_FAIL) << c.label;
    EXPECT_FALSE(cipher) << c.label;
    // A refused key must stay as it was, since replacing it would make texts enciphered with it
    // unreadable.
    EXPECT_EQ(StoredValue(kPasswordCipherKeyValue), c.key) << c.label;
  }
}

TEST_F(CipherTest, OneCipherServesManyThreads) {
  const auto cipher = MakeCipher();
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Lengths run from 0 to 7 * 37 + 199 = 458 and differ between threads at any given step,
        // so state shared between calls would show up as a wrong text.
        const std::wstring text = MixedText(static_cast<size_t>(t * 37 + i));
        if (cipher->Decrypt(cipher->Encrypt(text.c_str()).c_str()) != text) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

TEST(PlainTextStringTest, PassesTextsThroughAndAnswersItsInterfaces) {
  ComPtr<IYolCryptString> plain;
  ASSERT_EQ(platform::CreateComObject<CPlainTextString>(plain.ReleaseAndGetAddressOf(), platform::NoInit{}), S_OK);
  EXPECT_EQ(plain->Encrypt(L"clear \U0001F600"), L"clear \U0001F600");
  EXPECT_EQ(plain->Decrypt(L"clear"), L"clear");
  // Null comes back as the empty text rather than as a failure.
  EXPECT_EQ(plain->Encrypt(nullptr), L"");
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(plain->QueryInterface(IID_IUnknown, unknown.ReleaseAndGetVoidAddress()), S_OK);
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(plain->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
}

}  // namespace
