// The job server's connection setting file: which values are taken, and
// that a caller gets connection values only from a file read whole, with a
// database and a user name, and never sees the password in the log.

#include "TeskDBJobRegister/setting/ConnectSetting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "TeskDBJobRegister/cipher/StoredPassword.h"
#include "TestCipherPair.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Format.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "platform/xml/XmlNode.h"
#include "support/TemporaryFolder.h"

namespace {

// Keeps every line with its level: "I", "D", "W" or "E".
class LogLines final : public platform::ComObject<ITeskLogger> {
 public:
  HRESULT InfoLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    Record(L"I ", format, args);
    va_end(args);
    return S_OK;
  }
  HRESULT DebugLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    Record(L"D ", format, args);
    va_end(args);
    return S_OK;
  }
  HRESULT WarnLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    Record(L"W ", format, args);
    va_end(args);
    return S_OK;
  }
  HRESULT ErrorLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    Record(L"E ", format, args);
    va_end(args);
    return S_OK;
  }

  // Grows in call order for as long as the logger lives. The fixture makes one logger per test, so
  // in a test that loops over cases the lines of the earlier cases are still here.
  std::vector<std::wstring> lines;

 private:
  // Formats at once and keeps the finished text, so a test can compare a whole line with its
  // arguments filled in. The level is two characters, a letter and a blank, and is part of what
  // Logged compares.
  void Record(const wchar_t* level, const wchar_t* format, va_list args) {
    lines.push_back(level + platform::FormatWideV(format, args));
  }
};

// Has letters outside ASCII from two scripts, so a loss in enciphering, in the UTF-8 of the file
// or in reading back shows as a different password.
constexpr const wchar_t* kPassword = L"geheim Müller 山田";

class ConnectSetting : public TestCipherPair {
 protected:
  void SetUp() override {
    // The base fixture prepares first, so whatever it sets up is in place when EncryptPassword is
    // called. The stored form is made anew for each test and then written into the XML by Stored.
    TestCipherPair::SetUp();
    ASSERT_EQ(EncryptPassword(kPassword, storedPassword_), S_OK);
    ASSERT_EQ(platform::CreateComObject<LogLines>(log_.ReleaseAndGetAddressOf(), platform::NoInit{}), S_OK);
  }

  // Every call writes the same file name and truncates what was there, so a looped test has one
  // file at a time, with the text of the current case.
  std::wstring WriteFile(const std::string& text) {
    const std::filesystem::path path = folder_.File("TeskManager.xml");
    // Binary mode keeps the bytes as given. The unnamed stream is closed at the end of the
    // statement, so the file is complete before its path is handed to the loader.
    std::ofstream(path, std::ios::binary) << text;
    return platform::WideFromPath(path);
  }

  std::string Stored() const { return platform::WideToUtf8(storedPassword_); }

  // Matches whole lines with their level prefix. A right text logged at another level, or with
  // another path at its end, does not count.
  bool Logged(const std::wstring& line) const {
    for (const std::wstring& logged : Lines())
      if (logged == line) return true;
    return false;
  }
  // The cast holds because SetUp puts a LogLines, and nothing else, into log_. The reference is
  // good only as long as log_ keeps that object.
  const std::vector<std::wstring>& Lines() const { return static_cast<LogLines*>(log_.Get())->lines; }

  TemporaryFolder folder_;
  std::wstring storedPassword_;
  platform::ComPtr<ITeskLogger> log_;
};

TEST_F(ConnectSetting, TakesTheValuesOfTheLastSettingWhateverTheLetterCase) {
  const struct {
    const char* name;
    std::string text;
    DBConnectValues expected;
  } cases[] = {
      {"every value",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tesk version=\"3\"><setting><dbconnect><dbHost>db01\\SQL</dbHost>"
       "<dbName>TeskJobs</dbName><dbUser>tesk_user</dbUser><dbPassword>" +
           Stored() + "</dbPassword></dbconnect></setting></tesk>",
       {L"db01\\SQL", L"TeskJobs", L"tesk_user", kPassword}},
      {"capitals",
       "<TESK><SETTING><DBCONNECT><DBNAME>Jobs</DBNAME><DbUser>Müller</DbUser><DBPASSWORD>" + Stored() +
           "</DBPASSWORD></DBCONNECT></SETTING></TESK>",
       {L"", L"Jobs", L"Müller", kPassword}},
      {"two settings, the later wins where both give a value",
       "<tesk><setting><dbconnect><dbHost>first</dbHost><dbName>A</dbName><dbUser>a</dbUser></dbconnect></setting>"
       "<setting><dbconnect><dbName>B</dbName><dbUser>b</dbUser></dbconnect></setting></tesk>",
       {L"first", L"B", L"b", L""}},
      {"a setting deeper down, an empty password element",
       "<tesk><group><setting><dbconnect><dbName>N</dbName><dbUser>u</dbUser><dbPassword/>"
       "<dbPassword></dbPassword></dbconnect></setting></group></tesk>",
       {L"", L"N", L"u", L""}},
      {"white space and CDATA are no values",
       "<tesk><setting><dbconnect><dbName>N</dbName>\n  <dbUser>u</dbUser><dbHost><![CDATA[cdata]]></dbHost>"
       "</dbconnect></setting></tesk>",
       {L"", L"N", L"u", L""}},
  };
  // Values start empty in each round, so an element that is absent must leave an empty string. In
  // the case with two settings the host stays "first" because the second setting has none, while
  // name and user go from A and a to B and b.
  for (const auto& c : cases) {
    DBConnectValues values;
    ASSERT_EQ(LoadConnectSettingFile(log_.Get(), WriteFile(c.text), values), S_OK) << c.name;
    EXPECT_EQ(values.host, c.expected.host) << c.name;
    EXPECT_EQ(values.databaseName, c.expected.databaseName) << c.name;
    EXPECT_EQ(values.userName, c.expected.userName) << c.name;
    EXPECT_EQ(values.password, c.expected.password) << c.name;
  }
}

// Whatever the failure, the caller's values stay as they were, so it does
// not connect with a part of the file.
TEST_F(ConnectSetting, GivesNoValuesFromAFileThatIsNotWholeOrLacksANameOrUser) {
  // The complete, valid text from which the damaged cases are cut. Its last 20 characters are the
  // 17 of "</setting></tesk>" and 3 of "</dbconnect>", so "cut short" ends inside a closing tag,
  // after all the values have already gone by.
  const std::string whole = "<tesk><setting><dbconnect><dbName>N</dbName><dbUser>u</dbUser><dbPassword>" + Stored() +
                            "</dbPassword></dbconnect></setting></tesk>";
  const struct {
    const char* name;
    std::string text;
    HRESULT expected;
    // Null stands for the general line that the file couldn't be loaded, which ends in the path
    // and so can only be put together in the loop.
    const wchar_t* logged;
  } cases[] = {
      {"an empty setting", "<tesk><setting/></tesk>", E_FAIL, L"E DBName not set in DB connect setting file"},
      {"a connection outside any setting",
       "<tesk><dbconnect><dbName>N</dbName><dbUser>u</dbUser></dbconnect><setting></setting></tesk>", E_FAIL,
       L"E DBName not set in DB connect setting file"},
      {"no user", "<tesk><setting><dbconnect><dbName>N</dbName></dbconnect></setting></tesk>", E_FAIL,
       L"W DBUser not set in DB connect setting file"},
      {"a document type declaration", "<?xml version=\"1.0\"?>\n<!DOCTYPE tesk [<!ENTITY e \"x\">]>\n" + whole,
       platform::xml::XML_E_DTD_REFUSED, nullptr},
      {"cut short", whole.substr(0, whole.size() - 20), platform::xml::XML_E_MALFORMED, nullptr},
      {"cut after the values", whole.substr(0, whole.find("</setting>")), platform::xml::XML_E_MALFORMED, nullptr},
      {"a password that does not decipher",
       "<tesk><setting><dbconnect><dbName>N</dbName><dbUser>u</dbUser><dbPassword>c2VjcmV0</dbPassword></dbconnect>"
       "</setting></tesk>",
       HRESULT_FROM_WIN32(ERROR_INVALID_DATA), nullptr},
  };
  for (const auto& c : cases) {
    // Every field is filled beforehand, so a loader that writes even one of them before it has
    // found the failure is caught by the four checks below.
    DBConnectValues values{L"kept host", L"kept name", L"kept user", L"kept password"};
    const std::wstring path = WriteFile(c.text);
    EXPECT_EQ(LoadConnectSettingFile(log_.Get(), path, values), c.expected) << c.name;
    EXPECT_EQ(values.host, L"kept host") << c.name;
    EXPECT_EQ(values.databaseName, L"kept name") << c.name;
    EXPECT_EQ(values.userName, L"kept user") << c.name;
    EXPECT_EQ(values.password, L"kept password") << c.name;
    const std::wstring line =
        c.logged ? std::wstring(c.logged) : L"E DB connect setting file (ver.3) couldn't be loaded : " + path;
    EXPECT_TRUE(Logged(line)) << c.name;
  }
  // Runs once after the loop, as the log holds the lines of all the cases. Both the plain password
  // and its stored form are looked for, since either would give the secret away.
  for (const std::wstring& line : Lines()) {
    EXPECT_EQ(line.find(kPassword), std::wstring::npos) << platform::WideToUtf8(line);
    EXPECT_EQ(line.find(storedPassword_), std::wstring::npos) << platform::WideToUtf8(line);
  }
}

TEST_F(ConnectSetting, AMissingFileIsReportedWithItsPath) {
  DBConnectValues values;
  // The path is built but nothing is written there. The temporary folder belongs to this test's
  // own fixture object, so no file of another test can be found in it.
  const std::wstring path = platform::WideFromPath(folder_.File("TeskManager.xml"));
  EXPECT_EQ(LoadConnectSettingFile(log_.Get(), path, values), E_FAIL);
  EXPECT_TRUE(Logged(L"W DB connect setting file (ver.3) couldn't be found : " + path));
  // The logger is optional: with null the loader has to skip its logging and still give the same
  // result.
  EXPECT_EQ(LoadConnectSettingFile(nullptr, path, values), E_FAIL) << "without a logger too";
}

TEST_F(ConnectSetting, ReadsTheFileBesideTheProgram) {
  // LoadConnectSetting takes no path, so the test has to put its file where the loader looks, in
  // the folder of the running test program.
  const std::filesystem::path beside = platform::ProgramFolder() / "TeskManager.xml";
  // Declared before the file is written, so the file is removed on every way out, also when the
  // ASSERT below returns early. A file left behind would be found by later runs.
  struct Remover {
    std::filesystem::path path;
    ~Remover() { std::filesystem::remove(path); }
  } remover{beside};
  std::ofstream(beside, std::ios::binary) << "<tesk><setting><dbconnect><dbName>N</dbName><dbUser>u</dbUser>"
                                             "</dbconnect></setting></tesk>";
  DBConnectValues values;
  ASSERT_EQ(LoadConnectSetting(log_.Get(), values), S_OK);
  EXPECT_EQ(values.databaseName, L"N");
  // Compares the full list, so an extra line, a missing one or another order fails as well.
  const std::vector<std::wstring> expected = {
      L"I load DB setting file", L"I load ver.3 setting file",
      L"I DB connect setting file (ver.3) loaded : " + platform::WideFromPath(beside)};
  EXPECT_EQ(Lines(), expected);
}

}  // namespace
