#pragma once
// The fixture of the tests of the connection object: the job server's job
// tables made anew before each test, a test installation's stored-password
// key pair in a registry store of its own, a login of the connection's own
// whose password holds the characters that could break a connection text,
// and the server's certificate for the driver to verify.

#include <string>

#include "ComQuery.h"
#include "JobDatabaseTest.h"
#include "TeskDBConnector.h"
#include "support/RecordingTeskLogger.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

class JobTablesTest : public JobDatabaseTest {
 protected:
  // The connection's login.
  static constexpr const wchar_t* kWriter = L"job_writer";
  static constexpr const wchar_t* kWriterPassword = L" p;w}d={x}=Müller ";

  void SetUp() override;

  // The host for the connection: "127.0.0.1,port".
  std::wstring Host() const;
  // A new connection object with the recording host logger; settingFile as
  // CDBConnector takes it (a missing file by default).
  ComPtr<ITeskDBConnector> NewConnector(const std::wstring& settingFile = {});
  // A connection object connected as the writer; asserts that it connects.
  ComPtr<ITeskDBConnector> Connected();
  // Runs a file of SQL statements of the test's database folder.
  void RunFile(const std::string& name) const;
  // Whether any line of the host log contains text.
  bool Logged(const std::wstring& text) const;

  TemporaryFolder folder_;
  ScopedEnvironment environment_;
  ComPtr<RecordingTeskLogger> hostLog_ = RecordingTeskLogger::Create();
};
