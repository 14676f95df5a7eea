#pragma once
// The fixture of the tests that need the job server's database: the
// program's PostgreSQL test server with the job server's tables, emptied
// before each test, and an ODBC connection to it through the PostgreSQL
// Unicode driver.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "TeskDBJobRegister/odbc/Odbc.h"
#include "platform/com/Unknown.h"
#include "support/PostgresTestServer.h"

// Stands in for the connection object that owns the loggers and settings
// objects: it only counts the references they forward to it.
struct CountingOwner : IUnknown {
  std::atomic<ULONG> references{1};
  HRESULT QueryInterface(REFIID, void** out) noexcept override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() noexcept override { return ++references; }
  ULONG Release() noexcept override { return --references; }
};

class JobDatabaseTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The rows of a query, "|" between columns, one row a line.
  std::string Query(const std::string& sql) const;
  void Run(const std::string& sql) const;
  // The job server's tables as a new database has them, made anew.
  void MakeTables() const;

  PostgresTestServer* server_ = nullptr;
  OdbcConnection connection_;
  // Where the connection's handle lives, as its objects are given it.
  const OdbcConnectionHandle* handle_ = connection_.HandleLocation();
  CountingOwner owner_;
};
