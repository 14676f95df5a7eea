/*
 * Prepares the database, login and environment that the connection tests start from. SetUp builds
 * on the base fixture's server: it loads the job tables, adds the writer login, points the
 * environment at a temporary folder and only then stores the key pair. NewConnector and Connected
 * make connection objects that log to hostLog_, which Logged searches.
 */
#include "JobTablesTest.h"

#include "TeskDBJobRegister/jobregister/CDBJobRegister.h"
#include "common/crypto/PasswordCipherKey.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"

void JobTablesTest::SetUp() {
  JobDatabaseTest::SetUp();
  // A fatal assertion leaves only the function it stands in, so the base's failure has to be asked
  // for here before server_ is used.
  if (HasFatalFailure()) return;
  RunFile("job_tables.sql");
  // Roles belong to the whole server and outlive the remade tables, and CREATE ROLE has no IF NOT
  // EXISTS of its own.
  Run("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'job_writer') THEN"
      " CREATE ROLE job_writer LOGIN PASSWORD '" +
      platform::WideToUtf8(kWriterPassword) + "'; END IF; END $$; GRANT tesk TO job_writer");

  environment_.Set("VYRA_REGISTRY_FOLDER", (folder_.Path() / "registry").string());
  environment_.Set("XDG_RUNTIME_DIR", folder_.Path().string());
  environment_.Set("PGSSLROOTCERT", server_->CertificatePath());
  platform::RegistryKey store;
  ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, kPasswordCipherRegistryKey, store),
            S_OK);
  ASSERT_EQ(store.SetString(kPasswordCipherKeyValue, L"0123456789abcdef"), S_OK);
  ASSERT_EQ(store.SetString(kPasswordCipherIvValue, L"fedcba9876543210"), S_OK);
}

std::wstring JobTablesTest::Host() const { return L"127.0.0.1," + std::to_wstring(server_->Port()); }

ComPtr<ITeskDBConnector> JobTablesTest::NewConnector(const std::wstring& settingFile) {
  ComPtr<ITeskDBConnector> connector;
  // Nothing creates none.xml, so the default really is a missing file.
  const std::wstring file =
      settingFile.empty() ? platform::Utf8ToWide((folder_.Path() / "none.xml").string()) : settingFile;
  EXPECT_EQ(CDBJobRegister::Create(connector.ReleaseAndGetAddressOf(), file), S_OK);
  if (connector) {
    EXPECT_EQ(connector->SetLogWriter(hostLog_.Get()), S_OK);
  }
  return connector;
}

ComPtr<ITeskDBConnector> JobTablesTest::Connected() {
  ComPtr<ITeskDBConnector> connector = NewConnector();
  EXPECT_EQ(connector->SetConnectInfo(Host().c_str(), L"tesk_jobs", kWriter, kWriterPassword), S_OK);
  ComPtr<ITeskDBAccessor> accessor;
  EXPECT_EQ(connector->Connect(accessor.ReleaseAndGetAddressOf()), S_OK);
  return connector;
}

void JobTablesTest::RunFile(const std::string& name) const {
  const ProgramResult result = server_->PsqlFile(std::string(JOB_SERVER_DATABASE) + "/" + name);
  ASSERT_EQ(result.exitCode, 0) << name << ": " << result.errors;
}

bool JobTablesTest::Logged(const std::wstring& text) const {
  for (const RecordingTeskLogger::Line& line : hostLog_->Lines())
    if (line.text.find(text) != std::wstring::npos) return true;
  return false;
}
