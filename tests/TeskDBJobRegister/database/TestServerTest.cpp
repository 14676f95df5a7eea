// The throw-away PostgreSQL server of the tests: reached only over TLS with
// its password, and gone without a trace once stopped.

#include <gtest/gtest.h>

#include "support/PostgresTestServer.h"

namespace {

TEST(PostgresTestServer, StartsTakesTlsConnectionsAndStopsWithoutLeavingAProcess) {
  std::string failure;
  std::unique_ptr<PostgresTestServer> server = PostgresTestServer::StartNew(failure);
  ASSERT_TRUE(server) << failure;
  EXPECT_TRUE(server->Running());
  const ProgramResult tls = server->Psql("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()");
  ASSERT_EQ(tls.exitCode, 0) << tls.errors;
  EXPECT_EQ(tls.output, "t\n");
  server->Stop();
  EXPECT_FALSE(server->Running()) << "pg_ctl status still finds the server";
  EXPECT_NE(server->Psql("SELECT 1").exitCode, 0);
}

}  // namespace
