#pragma once
// A throw-away PostgreSQL 15 cluster for one test program: made with initdb
// in a temporary folder (as the "postgres" system user when the tests run as
// root, since the server refuses root), started with pg_ctl on 127.0.0.1 at
// a free port with a private socket folder, reached only over TLS with a
// certificate made for it and a SCRAM password that travels in 0600 files,
// never on a command line. The first use starts it; the end of the program
// stops it and removes its folder, also after failed tests.
//
// Threads: start it from the main thread; psql runs may come from any.

#include <memory>
#include <string>
#include <vector>

#include "support/ReservedPort.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

class PostgresTestServer {
 public:
  // The program's server, started on first use; null when it could not be
  // started (the reason is in StartFailure()).
  static PostgresTestServer* Shared();
  static const std::string& StartFailure();
  // A server of the caller's own, for a test that stops it; null with the
  // reason in failure when it could not be started.
  static std::unique_ptr<PostgresTestServer> StartNew(std::string& failure);

  int Port() const { return port_; }
  static constexpr const char* kUser = "tesk";
  static constexpr const char* kDatabase = "tesk_jobs";

  // The ODBC connection text for the PostgreSQL Unicode driver, password
  // included: only for the driver, never for a command line or a log. The
  // driver binds parameters itself rather than preparing each statement on
  // the server first, which would cost a round trip per statement.
  std::wstring OdbcConnectionText() const;
  // libpq's connection text for the database (psql, pgbench), the password
  // in the server's password file.
  std::string ConnectionText(const std::string& database = kDatabase) const;
  // The server's self-signed TLS certificate, for clients that verify it.
  std::string CertificatePath() const;
  // psql with -At over TLS: rows with "|" between columns.
  ProgramResult Psql(const std::string& sql) const;
  // Runs a file of SQL statements, stopping at the first error.
  ProgramResult PsqlFile(const std::string& path) const;
  // Whether the server still runs (pg_ctl status).
  bool Running() const;
  // Stops the server; further calls do nothing.
  void Stop();

  ~PostgresTestServer();

 private:
  PostgresTestServer() = default;
  std::string Start();
  // The arguments run as the server's system user.
  std::vector<std::string> AsServerUser(std::vector<std::string> arguments) const;
  std::vector<std::string> PsqlArguments() const;

  TemporaryFolder folder_;
  std::string password_;
  ReservedPort reservedPort_;
  int port_ = 0;
  bool asPostgres_ = false;
  bool started_ = false;
};
