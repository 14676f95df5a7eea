/*
 * Makes the job server's tables anew in the shared PostgreSQL server before each test, then
 * connects through ODBC; the helpers use psql instead, a second way to the same data.
 */
#include "JobDatabaseTest.h"

#include "platform/text/Utf.h"

void JobDatabaseTest::SetUp() {
  server_ = PostgresTestServer::Shared();
  ASSERT_NE(server_, nullptr) << PostgresTestServer::StartFailure();
  MakeTables();

  std::wstring failure;
  ASSERT_TRUE(connection_.Connect(server_->OdbcConnectionText(), failure)) << platform::WideToUtf8(failure);
}

void JobDatabaseTest::TearDown() {
  // The count starts at 1, so 1 again means every AddRef was matched.
  EXPECT_EQ(owner_.references.load(), 1u) << "a reference forwarded to the owner was not given back";
}

std::string JobDatabaseTest::Query(const std::string& sql) const {
  const ProgramResult result = server_->Psql(sql);
  EXPECT_EQ(result.exitCode, 0) << sql << ": " << result.errors;
  return result.output;
}

void JobDatabaseTest::Run(const std::string& sql) const { Query(sql); }

void JobDatabaseTest::MakeTables() const {
  // The shared server still holds the previous test's tables.
  Run("DROP TABLE IF EXISTS t_log, t_common_setting");
  const ProgramResult result = server_->PsqlFile(JOB_SERVER_SCHEMA);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
}
