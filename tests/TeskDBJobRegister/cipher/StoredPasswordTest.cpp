// The stored passwords of the job database: the installation's one form,
// read and written alike by the browser, by OpenSSL with the same pair and
// here; passwords over the stored limit and texts that do not decipher are
// refused, never taken for an empty password.

#include "TeskDBJobRegister/cipher/StoredPassword.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "TestCipherPair.h"
#include "YolFileBrowser/settings/CAesCryptString.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

// A password of the given number of UTF-16 code units, of characters in and
// outside the Basic Multilingual Plane.
std::wstring Password(std::size_t units, bool beyondTheBasicPlane = false) {
  const std::wstring pattern = L"Müller 山田 %s-";
  std::wstring text;
  // Each of these characters takes two UTF-16 units but one wchar_t, so 504 units are 252
  // elements. An odd count would be rounded down.
  if (beyondTheBasicPlane) return std::wstring(units / 2, L'\U0001F600');
  while (text.size() < units) text += pattern[text.size() % pattern.size()];
  return text;
}

// The base class stores the known key pair before each test, so the stored texts can be compared
// with those of other programs using the same pair.
class StoredPassword : public TestCipherPair {
 protected:
  static std::wstring Encrypt(const std::wstring& password) {
    std::wstring stored;
    EXPECT_EQ(EncryptPassword(password.c_str(), stored), S_OK) << password.size();
    return stored;
  }
};

TEST_F(StoredPassword, EveryLengthUpToTheLimitComesBackExactly) {
  for (std::size_t units = 0; units <= kMaxStoredPasswordUnits; ++units) {
    const std::wstring password = Password(units);
    const std::wstring stored = Encrypt(password);
    // UTF-16 takes two bytes a unit, padding adds 1 to 16 bytes to reach whole blocks, and Base64
    // writes four characters for every three bytes begun. For 504 units that is 1008 bytes, 64
    // blocks or 1024 bytes, and 4 * 342 = 1368 characters.
    EXPECT_EQ(stored.size(), 4 * (((2 * units / 16 + 1) * 16 + 2) / 3)) << units;
    EXPECT_EQ(Encrypt(password), stored) << "the same password, the same stored text: " << units;
    // The preset text shows that even an empty password is written to the output and not just left
    // out.
    std::wstring back = L"untouched";
    ASSERT_EQ(DecryptPassword(stored.c_str(), back), S_OK) << units;
    EXPECT_EQ(back, password) << units;
  }
  std::wstring back;
  ASSERT_EQ(DecryptPassword(Encrypt(Password(504, true)).c_str(), back), S_OK);
  EXPECT_EQ(back, Password(504, true));
}

// Seven characters are 14 bytes and leave room for two of padding. Eight fill the block exactly,
// and since padding is never omitted, a second block follows: 32 bytes, or 44 characters.
TEST_F(StoredPassword, SevenCharactersTakeOneBlockAndEightTakeTwo) {
  EXPECT_EQ(Encrypt(L"").size(), 24u) << "one block of padding";
  EXPECT_EQ(Encrypt(L"1234567").size(), 24u);
  EXPECT_EQ(Encrypt(L"12345678").size(), 44u);
}

TEST_F(StoredPassword, APasswordOverTheLimitIsRefused) {
  // The limit counts UTF-16 units, not wchar_t elements: the 506 units in pairs are only 253
  // elements and must still be refused.
  const struct {
    const char* name;
    std::wstring password;
  } cases[] = {
      {"505 units", Password(505)},
      {"506 units in pairs beyond the Basic Multilingual Plane", Password(506, true)},
      {"5000 units", Password(5000)},
  };
  for (const auto& c : cases) {
    std::wstring stored = L"untouched";
    EXPECT_EQ(EncryptPassword(c.password.c_str(), stored), E_INVALIDARG) << c.name;
    // A refusal must leave the caller's text as it was, so that no partial result can be stored.
    EXPECT_EQ(stored, L"untouched") << c.name;
  }
  std::wstring stored;
  EXPECT_EQ(EncryptPassword(nullptr, stored), E_INVALIDARG);
}

TEST_F(StoredPassword, OpensslReadsOursAndWeReadOpenssls) {
  TemporaryFolder files;
  const std::wstring password = Password(300);
  std::ofstream(files.File("stored.b64")) << platform::WideToUtf8(Encrypt(password)) << "\n";
  // OpenSSL takes the key and the IV as hexadecimal; the 16 characters of each give the 32 digits
  // that AES-128 needs. With -A it reads the Base64 as a single line.
  ProgramResult result =
      RunProgram({"openssl", "enc", "-d", "-aes-128-cbc", "-K", Hex(kTestKey), "-iv", Hex(kTestIv), "-base64", "-A",
                  "-in", files.File("stored.b64").string(), "-out", files.File("plain.bin").string()});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  std::ifstream plainFile(files.File("plain.bin"), std::ios::binary);
  const std::string plain((std::istreambuf_iterator<char>(plainFile)), std::istreambuf_iterator<char>());
  // Compared as raw bytes, which also pins down the encoding under the cipher: UTF-16 little
  // endian, with no byte order mark or terminator added.
  const auto expected = platform::WideToUtf16LeBytes(password);
  EXPECT_EQ(plain, std::string(expected.begin(), expected.end()));

  // The other direction starts from the file OpenSSL has just deciphered and, without -out, prints
  // the Base64 to standard output.
  result = RunProgram({"openssl", "enc", "-e", "-aes-128-cbc", "-K", Hex(kTestKey), "-iv", Hex(kTestIv), "-base64",
                       "-A", "-in", files.File("plain.bin").string()});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  std::string base64 = result.output;
  while (!base64.empty() && (base64.back() == '\n' || base64.back() == '\r')) base64.pop_back();
  std::wstring back;
  ASSERT_EQ(DecryptPassword(platform::Utf8ToWide(base64).c_str(), back), S_OK);
  EXPECT_EQ(back, password);
}

TEST_F(StoredPassword, TheBrowsersTextsReadHereAndOursThere) {
  platform::ComPtr<IYolCryptString> browser;
  ASSERT_EQ(CreateAesCryptString(browser.ReleaseAndGetAddressOf()), S_OK);
  const std::wstring password = L"\\\\nas\\共有 Müller";
  std::wstring back;
  ASSERT_EQ(DecryptPassword(browser->Encrypt(password.c_str()).c_str(), back), S_OK);
  EXPECT_EQ(back, password);
  EXPECT_EQ(browser->Decrypt(Encrypt(password).c_str()), password);
  // Stronger than reading each other's texts: with the same pair, both sides must produce the
  // identical stored text.
  EXPECT_EQ(browser->Encrypt(password.c_str()), Encrypt(password));
}

TEST_F(StoredPassword, LineBreaksAndBlanksInAStoredTextAreSkipped) {
  const std::wstring stored = Encrypt(Password(40));
  std::wstring broken;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // Breaks the text every 16 characters, alternating a blank with a line feed (at 16, 48 and so
    // on) and a carriage return with a line feed (at 32, 64 and so on). The 40 units give 128
    // characters, hence seven breaks.
    if (i && i % 16 == 0) broken += (i % 32 == 0) ? L"\r\n" : L" \n";
    broken += stored[i];
  }
  std::wstring back;
  ASSERT_EQ(DecryptPassword(broken.c_str(), back), S_OK);
  EXPECT_EQ(back, Password(40));
}

TEST_F(StoredPassword, ATextThatDoesNotDecipherIsRefusedNotTakenForAnEmptyPassword) {
  const std::wstring good = Encrypt(L"secret");
  std::wstring wrongLength = good;
  // Removing one group of four characters keeps the Base64 valid but takes away three bytes: 13
  // are left of 16, which is no whole block.
  wrongLength.erase(4, 4);
  const struct {
    const char* name;
    std::wstring stored;
  } cases[] = {
      {"not Base64", L"secret!"},
      {"characters outside ASCII", L"Müller山田=="},
      {"misplaced padding", L"AA==AAAA"},
      {"not whole blocks", L"AAAA"},
      {"a block short", wrongLength},
      {"deciphered with another pair: bad padding", L"q83vASNFZ4mrze8BI0VniQ=="},
      // Padding that checks out over 15 bytes, as another pair's text gives about once in 256.
      {"an odd count of bytes", L"AryNrteQReeRjmaXWKeCXQ=="},
  };
  // Every kind of damage gives the same error and leaves the output alone, so a caller can't
  // mistake the failure for a password that was read.
  for (const auto& c : cases) {
    std::wstring password = L"untouched";
    EXPECT_EQ(DecryptPassword(c.stored.c_str(), password), HRESULT_FROM_WIN32(ERROR_INVALID_DATA)) << c.name;
    EXPECT_EQ(password, L"untouched") << c.name;
  }
  std::wstring password = L"untouched";
  EXPECT_EQ(DecryptPassword(L"", password), S_OK) << "an empty stored text is an empty password";
  EXPECT_EQ(password, L"");
  // Null is reported as a wrong argument, apart from the error for stored data that can't be read.
  EXPECT_EQ(DecryptPassword(nullptr, password), E_INVALIDARG);
}

}  // namespace
