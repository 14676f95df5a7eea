// The connection object against the test server: where its values come
// from, what it refuses, how long it waits, and what it hands out.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "JobTablesTest.h"
#include "TeskDBJobRegister/cipher/StoredPassword.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"

namespace {

using Level = RecordingTeskLogger::Level;

// Each test makes its own connection objects on top of the fixture's tables, login and key pair,
// and reads what they logged from hostLog_.
class Connector : public JobTablesTest {
 protected:
  // The accessor is dropped on return, so only the result of the login is left; a test that needs
  // an accessor queries the connector for it afterwards.
  HRESULT ConnectWith(ITeskDBConnector& connector, const wchar_t* password) {
    EXPECT_EQ(connector.SetConnectInfo(Host().c_str(), L"tesk_jobs", kWriter, password), S_OK);
    ComPtr<ITeskDBAccessor> accessor;
    return connector.Connect(accessor.ReleaseAndGetAddressOf());
  }

  // No log line holds the password, in whole or in its distinctive part.
  void ExpectPasswordNeverLogged() const {
    // The right password and the nearly right one of the refusal test both contain the first
    // fragment, so one check serves both. PWD is the usual password keyword of a connection text,
    // so a logged connection text would be caught as well.
    for (const RecordingTeskLogger::Line& line : hostLog_->Lines()) {
      EXPECT_EQ(line.text.find(L"p;w}d"), std::wstring::npos) << platform::WideToUtf8(line.text);
      EXPECT_EQ(line.text.find(L"PWD"), std::wstring::npos) << platform::WideToUtf8(line.text);
    }
  }
};

// In a connection text a semicolon normally ends a value and a closing brace ends a quoted one.
// This password holds both, an equals sign and a space at either end, so the login succeeds only
// if none of them is cut off or misread.
TEST_F(Connector, ConnectsWithAPasswordOfSeparatorsAndBracesArrivingWhole) {
  const ComPtr<ITeskDBConnector> connector = NewConnector();
  EXPECT_EQ(ConnectWith(*connector.Get(), kWriterPassword), S_OK);
  EXPECT_TRUE(Logged(L"DB connection succeeded"));
  const ComPtr<ITeskDBAccessor> accessor = ::Query<ITeskDBAccessor>(connector);
  EXPECT_EQ(accessor->CheckDBVersion(), S_OK);
  ExpectPasswordNeverLogged();
}

TEST_F(Connector, RefusesAWrongPasswordTwiceAndNeverLogsIt) {
  const ComPtr<ITeskDBConnector> connector = NewConnector();
  // Differs from the right password only in "ue" for "ü", so the refusal depends on the whole text
  // being compared, down to its last letters.
  EXPECT_EQ(ConnectWith(*connector.Get(), L" p;w}d={x}=Mueller "), E_FAIL);
  // Each matching line adds 1, since the bool converts to a number. One call of Connect is
  // expected to leave two such lines, that is, two failed tries.
  std::size_t failures = 0;
  for (const std::wstring& text : hostLog_->Texts(Level::Error))
    failures += text.starts_with(L"DB connection failed. msg = ");
  EXPECT_EQ(failures, 2u);
  // The object still answers the accessor interface after a failed login; it is the call on it
  // that fails and logs the reason.
  const ComPtr<ITeskDBAccessor> accessor = ::Query<ITeskDBAccessor>(connector);
  EXPECT_EQ(accessor->CheckDBVersion(), E_FAIL);
  EXPECT_TRUE(Logged(L"DB not connected"));
  ExpectPasswordNeverLogged();
}

TEST_F(Connector, RefusesAServerWhoseCertificateItCannotVerify) {
  // Replaces the certificate path that SetUp stored, and must do so before the connection is made.
  // The password is the right one, so the certificate alone can cause the failure.
  environment_.Set("PGSSLROOTCERT", (folder_.Path() / "no-such-root.crt").string());
  const ComPtr<ITeskDBConnector> connector = NewConnector();
  EXPECT_EQ(ConnectWith(*connector.Get(), kWriterPassword), E_FAIL);
}

TEST_F(Connector, GivesUpOnAServerThatNeverAnswers) {
  // A port whose connections the kernel accepts but nobody ever serves.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  // The zeroed address leaves the port at 0, which lets the kernel choose a free one. getsockname
  // then reads the chosen port back in network byte order, hence the ntohs below.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

  const ComPtr<ITeskDBConnector> connector = NewConnector();
  const std::wstring host = L"127.0.0.1," + std::to_wstring(ntohs(address.sin_port));
  ASSERT_EQ(connector->SetConnectInfo(host.c_str(), L"tesk_jobs", kWriter, kWriterPassword), S_OK);
  const auto start = std::chrono::steady_clock::now();
  ComPtr<ITeskDBAccessor> accessor;
  EXPECT_EQ(connector->Connect(accessor.ReleaseAndGetAddressOf()), E_FAIL);
  // A generous upper bound and not the exact time limit, so that a slow machine does not fail the
  // test.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << "the login was not bounded";
  close(listener);
}

TEST_F(Connector, TakesTheSettingFileOnlyWithoutADatabaseOrUserName) {
  std::wstring stored;
  // Encrypts with the key pair that SetUp put into the registry store, the same store the
  // connector has at hand when it reads the file.
  ASSERT_EQ(EncryptPassword(kWriterPassword, stored), S_OK);
  const std::filesystem::path file = folder_.Path() / "TeskManager.xml";
  // The unnamed stream is closed at the end of this statement, so the file is complete before a
  // connector opens it.
  std::ofstream(file) << "<tesk version=\"3\"><setting><dbconnect><dbHost>" << platform::WideToUtf8(Host())
                      << "</dbHost><dbName>tesk_jobs</dbName><dbUser>job_writer</dbUser><dbPassword>"
                      << platform::WideToUtf8(stored) << "</dbPassword></dbconnect></setting></tesk>";
  const std::wstring path = platform::Utf8ToWide(file.string());

  ComPtr<ITeskDBAccessor> accessor;
  EXPECT_EQ(NewConnector(path)->Connect(accessor.ReleaseAndGetAddressOf()), S_OK) << "values of the file";
  EXPECT_TRUE(Logged(L"DB connect setting file (ver.3) loaded"));

  // Without this the line logged by the first connector would still be found, and the check below
  // that the file was not read would fail.
  hostLog_->Clear();
  const ComPtr<ITeskDBConnector> given = NewConnector(path);
  // The file holds a password that works, so a failure here shows that the given one was used and
  // not replaced from the file.
  EXPECT_EQ(ConnectWith(*given.Get(), L"wrong"), E_FAIL) << "given values win over the file";
  EXPECT_FALSE(Logged(L"setting file"));

  hostLog_->Clear();
  EXPECT_EQ(NewConnector()->Connect(accessor.ReleaseAndGetAddressOf()), E_FAIL) << "no values, no file";
  EXPECT_TRUE(Logged(L"DB connect setting file (ver.3) couldn't be found"));
}

// Major and minor count together: 0.99.0 is refused although its minor is above 15, and 2.0.0 is
// accepted although its minor is below it. A NULL major and an empty table are refused too.
TEST_F(Connector, AcceptsSchemaVersionsFromOneFifteen) {
  const struct {
    const char* rows;
    HRESULT expected;
  } cases[] = {
      {"(1, 14, 9)", E_FAIL}, {"(1, 15, 0)", S_OK},      {"(2, 0, 0)", S_OK},
      {"(0, 99, 0)", E_FAIL}, {"(NULL, 20, 0)", E_FAIL}, {"", E_FAIL},
  };
  // The connector returned by Connected is a temporary; the accessor's reference keeps the object
  // alive. The same connection serves every case, so each check has to read the table again.
  const ComPtr<ITeskDBAccessor> accessor = ::Query<ITeskDBAccessor>(Connected());
  for (const auto& c : cases) {
    // The NULL case needs the constraint gone; dropping it again in later passes does nothing. The
    // DELETE leaves exactly the rows of the current case.
    Run("ALTER TABLE t_version ALTER COLUMN major DROP NOT NULL; DELETE FROM t_version");
    // The last case has no rows, and VALUES with nothing after it would not be valid SQL.
    if (*c.rows) Run(std::string("INSERT INTO t_version VALUES ") + c.rows);
    EXPECT_EQ(accessor->CheckDBVersion(), c.expected) << c.rows;
  }
  EXPECT_TRUE(Logged(L"DB version 1.14.9"));
  EXPECT_TRUE(Logged(L"DB require version, 1.15.0 or later"));
}

TEST_F(Connector, AnswersTheGroupAccessorOnlyWithTheGroupTable) {
  ComPtr<ITeskDBAccessor3> groups;
  EXPECT_EQ(Connected().As(groups), S_OK);
  ComPtr<ITeskDBEncoderGroupSettingEnumerator> list;
  EXPECT_EQ(groups->GetEncoderGroupSettingEnumerator(list.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(list->GetCount(), 0);

  Run("DROP TABLE t_encoder_group");
  // Asks a newly connected object, because the first one connected while the table still existed.
  EXPECT_EQ(Connected().As(groups), E_NOINTERFACE);
}

TEST_F(Connector, HandsOutItsObjectsOnlyWhenConnectedAndKeepsThem) {
  const ComPtr<ITeskDBConnector> connector = NewConnector();
  // The accessor interface is there before any login; until then its getters answer E_NOINTERFACE.
  const ComPtr<ITeskDBAccessor> accessor = ::Query<ITeskDBAccessor>(connector);
  ComPtr<ITeskLogger> logger;
  ComPtr<ITeskDBConfigSetting> setting;
  ComPtr<ITeskDBEncoderSettingEnumerator> presets;
  ComPtr<ITeskDBPostActionSettingEnumerator> actions;
  EXPECT_EQ(accessor->GetLogger(logger.ReleaseAndGetAddressOf()), E_NOINTERFACE);
  EXPECT_EQ(accessor->GetConfigSetting(setting.ReleaseAndGetAddressOf()), E_NOINTERFACE);
  EXPECT_EQ(accessor->GetEncoderSettingEnumerator(presets.ReleaseAndGetAddressOf()), E_NOINTERFACE);
  EXPECT_EQ(::Query<ITeskDBAccessor2>(connector)->GetPostActionSettingEnumerator(actions.ReleaseAndGetAddressOf()),
            E_NOINTERFACE);

  ASSERT_EQ(ConnectWith(*connector.Get(), kWriterPassword), S_OK);
  ASSERT_EQ(accessor->GetLogger(logger.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(accessor->GetConfigSetting(setting.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(accessor->GetEncoderSettingEnumerator(presets.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<ITeskDBEncoderSettingEnumerator> again;
  ASSERT_EQ(accessor->GetEncoderSettingEnumerator(again.ReleaseAndGetAddressOf()), S_OK);
  // The same pointer means that the list is kept and handed out again, not built for each call.
  EXPECT_EQ(again.Get(), presets.Get());
  EXPECT_EQ(presets->GetCount(), 0);

  EXPECT_EQ(logger->InfoLog(L"first %d", 1), S_OK);
  // A second Connect drops the first connection; what was handed out stays
  // usable and reaches the new one.
  ASSERT_EQ(ConnectWith(*connector.Get(), kWriterPassword), S_OK);
  // This logger was taken before the second Connect, and its line still has to land in t_log.
  EXPECT_EQ(logger->InfoLog(L"second %d", 2), S_OK);
  EXPECT_EQ(setting->SetMaxEncodeProcessCount(2), S_OK);
  // The preset list logs its own lines (the test database has no preset
  // tables); only the two lines written here are looked at.
  EXPECT_EQ(Query("SELECT log_msg FROM t_log WHERE log_msg LIKE 'first %' OR log_msg LIKE 'second %' ORDER BY log_id"),
            "first 1\nsecond 2\n");
}

TEST_F(Connector, ItsLoggerKeepsItAlive) {
  ComPtr<ITeskLogger> logger;
  {
    // Both the connector and the accessor are released at the end of this block, which leaves the
    // logger as the only reference the test holds.
    const ComPtr<ITeskDBAccessor> accessor = ::Query<ITeskDBAccessor>(Connected());
    ASSERT_EQ(accessor->GetLogger(logger.ReleaseAndGetAddressOf()), S_OK);
  }
  // The %s takes a wide string here, as in the Windows wide formatting functions. The query below
  // expects this row alone, so connecting must not write rows to t_log itself.
  EXPECT_EQ(logger->ErrorLog(L"%s", L"山田"), S_OK);
  EXPECT_EQ(Query("SELECT log_type, log_msg FROM t_log"), "3|山田\n");
}

TEST_F(Connector, FindsTheInstallFolderOfEitherProduct) {
  const std::wstring existing = platform::Utf8ToWide(folder_.Path().string());
  // A null key leaves the registry without any entry, and an absent path makes the key without its
  // InstallPath value. The "folder gone" path lies below the temporary folder and is never
  // created.
  const struct {
    const char* name;
    const wchar_t* key;
    std::optional<std::wstring> path;
    INT found;
    const wchar_t* warning;
  } cases[] = {
      {"no key", nullptr, std::nullopt, 0, nullptr},
      {"newer product", L"Software\\Halden\\Paloma Tevro\\Installation", existing, 1, nullptr},
      {"older product", L"Software\\Halden\\Corvane Tevro\\Installation", existing, 1, nullptr},
      {"no value", L"Software\\Halden\\Paloma Tevro\\Installation", std::nullopt, 0,
       L"Paloma Tevro installation registry entry not found"},
      {"folder gone", L"Software\\Halden\\Corvane Tevro\\Installation", existing + L"/gone", 0,
       L"Corvane Tevro installation registry entry found. but directory not found"},
  };
  // The registry tree is deleted at the start of each pass, so a key made for an earlier case
  // cannot answer for a later one.
  for (const auto& c : cases) {
    (void)platform::DeleteRegistryTree(platform::RegistryRoot::LocalMachine, L"Software\\Halden");
    if (c.key) {
      platform::RegistryKey key;
      ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine, c.key, key), S_OK);
      if (c.path) {
        ASSERT_EQ(key.SetString(L"InstallPath", *c.path), S_OK);
      }
    }
    hostLog_->Clear();
    EXPECT_EQ(NewConnector()->FindInstallFolder(), c.found) << c.name;
    // Compares the complete list of warnings: a case without a text must log none, and the others
    // exactly one.
    EXPECT_EQ(hostLog_->Texts(Level::Warn),
              c.warning ? std::vector<std::wstring>{c.warning} : std::vector<std::wstring>{})
        << c.name;
  }
}

}  // namespace
