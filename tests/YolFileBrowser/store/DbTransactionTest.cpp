// The transaction against a database that another process or connection
// holds, and the owner's say in how it ends. What a transaction left in the
// file is read back with the sqlite3 tool.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

#include "OtherSqliteTransaction.h"
#include "YolFileBrowser/store/CDbTransaction.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace std::chrono_literals;
using Level = RecordingLogWriter::Level;

struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

class DbTransactionTest : public testing::Test {
 protected:
  void SetUp() override {
    // Two clips a replace deletes and registers again.
    const ProgramResult made =
        RunProgram({"sqlite3", path_.string(),
                    "CREATE TABLE t_clip (Id INTEGER PRIMARY KEY); INSERT INTO t_clip VALUES (1), (2);"});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    db_ = Open();
  }

  Connection Open() const {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    return Connection(db);
  }

  // The ids in the file, as another process reads them.
  std::string StoredIds() const {
    const ProgramResult read = RunProgram({"sqlite3", path_.string(), "SELECT group_concat(Id) FROM t_clip;"});
    EXPECT_EQ(read.exitCode, 0) << read.errors;
    return read.output;
  }

  int Exec(const char* sql) const { return sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr); }

  TemporaryFolder folder_;
  std::filesystem::path path_ = folder_.File("Store.sqlite3");
  Connection db_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

TEST_F(DbTransactionTest, OwnersWorkIsCommittedAtTheEndOfTheScope) {
  {
    HRESULT begin = E_FAIL;
    CDbTransaction transaction(log_.Get(), db_.get(), &begin);
    ASSERT_EQ(begin, S_OK);
    ASSERT_EQ(Exec("INSERT INTO t_clip VALUES (3);"), SQLITE_OK);
  }
  EXPECT_EQ(StoredIds(), "1,2,3\n");
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(DbTransactionTest, ATransactionMarkedFailedLeavesTheFileAsItWas) {
  HRESULT end = S_OK;
  {
    CDbTransaction transaction(log_.Get(), db_.get());
    // A replace: the old clips go, and registering the new ones fails.
    ASSERT_EQ(Exec("DELETE FROM t_clip;"), SQLITE_OK);
    ASSERT_NE(Exec("INSERT INTO t_missing VALUES (1);"), SQLITE_OK);
    transaction.MarkFailed();
    end = transaction.End();
  }
  EXPECT_EQ(end, E_FAIL);
  EXPECT_EQ(StoredIds(), "1,2\n");
  EXPECT_TRUE(sqlite3_get_autocommit(db_.get()));
}

// A scope that an exception leaves, as when the heap runs out between two
// statements that belong together, keeps none of its work; one caught
// within the scope does not end the transaction, nor does the unwinding of
// another exception during which the transaction began and ended.
TEST_F(DbTransactionTest, OnlyAnExceptionThatLeavesTheScopeRollsItBack) {
  struct Case {
    const char* name;
    bool thrownOutOfScope;
    bool begunWhileUnwinding;
    const char* stored;
  };
  const Case cases[]{
      {"thrown out of the scope", true, false, "1,2\n"},
      {"caught within the scope", false, false, "3\n"},
      {"begun while another exception unwinds", false, true, "3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Exec("DELETE FROM t_clip; INSERT INTO t_clip VALUES (1), (2);"), SQLITE_OK);
    const auto replace = [&] {
      CDbTransaction transaction(log_.Get(), db_.get());
      ASSERT_EQ(Exec("DELETE FROM t_clip;"), SQLITE_OK);
      try {
        throw std::bad_alloc();
      } catch (const std::bad_alloc&) {
        if (c.thrownOutOfScope) throw;
      }
      ASSERT_EQ(Exec("INSERT INTO t_clip VALUES (3);"), SQLITE_OK);
    };
    struct DuringUnwinding {
      const std::function<void()>& work;
      ~DuringUnwinding() { work(); }
    };
    const std::function<void()> work = replace;
    try {
      if (c.begunWhileUnwinding) {
        const DuringUnwinding during{work};
        throw std::runtime_error("another failure");
      }
      work();
    } catch (const std::exception&) {
    }
    EXPECT_EQ(StoredIds(), c.stored);
  }
}

TEST_F(DbTransactionTest, EndReportsTheCommitOnceAndTheScopeAddsNothing) {
  CDbTransaction transaction(log_.Get(), db_.get());
  ASSERT_EQ(Exec("INSERT INTO t_clip VALUES (3);"), SQLITE_OK);
  EXPECT_EQ(transaction.End(), S_OK);
  EXPECT_EQ(StoredIds(), "1,2,3\n");
  // The connection is free for the next transaction at once.
  EXPECT_EQ(transaction.End(), S_OK);
  CDbTransaction next(log_.Get(), db_.get());
  EXPECT_EQ(next.End(), S_OK);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(DbTransactionTest, ATransactionInsideAnotherLeavesTheOuterOneAlone) {
  ASSERT_EQ(Exec("BEGIN; DELETE FROM t_clip WHERE Id = 1;"), SQLITE_OK);
  {
    HRESULT begin = S_OK;
    CDbTransaction inner(log_.Get(), db_.get(), &begin);
    EXPECT_EQ(begin, E_FAIL);
  }
  EXPECT_EQ(log_->Count(Level::Error, L"SQL exec error : 1 (BEGIN IMMEDIATE)"), 1);
  EXPECT_EQ(log_->Lines().size(), 1u);
  // The outer transaction is still open and still the owner's to end.
  EXPECT_FALSE(sqlite3_get_autocommit(db_.get()));
  ASSERT_EQ(Exec("ROLLBACK;"), SQLITE_OK);
  EXPECT_EQ(StoredIds(), "1,2\n");
}

TEST_F(DbTransactionTest, ATransactionThatEndedUnderneathIsAFailureWithoutFurtherStatements) {
  CDbTransaction transaction(log_.Get(), db_.get());
  ASSERT_EQ(Exec("INSERT INTO t_clip VALUES (3);"), SQLITE_OK);
  // As SQLite does itself after some errors.
  ASSERT_EQ(Exec("ROLLBACK;"), SQLITE_OK);
  EXPECT_EQ(transaction.End(), E_FAIL);
  EXPECT_TRUE(log_->Lines().empty());
  EXPECT_EQ(StoredIds(), "1,2\n");
}

TEST_F(DbTransactionTest, NoConnectionIsAFailedBegin) {
  HRESULT begin = S_OK;
  CDbTransaction transaction(log_.Get(), nullptr, &begin);
  EXPECT_EQ(begin, E_FAIL);
  EXPECT_EQ(transaction.End(), E_FAIL);
}

TEST_F(DbTransactionTest, BeginGivesUpOnADatabaseBusyPastTheLimit) {
  OtherSqliteTransaction other(path_);
  ASSERT_TRUE(other.Held());
  const auto start = std::chrono::steady_clock::now();
  HRESULT begin = S_OK;
  {
    CDbTransaction transaction(log_.Get(), db_.get(), &begin, 50ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_EQ(transaction.End(), E_FAIL);
  }
  EXPECT_EQ(begin, E_FAIL);
  EXPECT_EQ(log_->Count(Level::Error, L"SQL exec timeout (BEGIN IMMEDIATE)"), 1);
  // Nothing began, so nothing is ended or rolled back.
  EXPECT_EQ(log_->Lines().size(), 1u);
}

TEST_F(DbTransactionTest, BeginWaitsForAnotherProcessThatFinishesWithinTheLimit) {
  OtherSqliteTransaction other(path_);
  ASSERT_TRUE(other.Held());
  std::thread release([&] {
    std::this_thread::sleep_for(200ms);
    other.Release();
  });
  HRESULT begin = E_FAIL;
  {
    CDbTransaction transaction(log_.Get(), db_.get(), &begin);
    if (SUCCEEDED(begin)) Exec("INSERT INTO t_clip VALUES (3);");
  }
  release.join();
  EXPECT_EQ(begin, S_OK);
  EXPECT_EQ(StoredIds(), "1,2,3\n");
}

TEST_F(DbTransactionTest, ACommitThatAReaderBlocksPastTheLimitIsRolledBack) {
  // Another connection in the middle of reading keeps its shared lock, so
  // COMMIT cannot write.
  const Connection reader = Open();
  sqlite3_stmt* reading = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(reader.get(), "SELECT Id FROM t_clip;", -1, &reading, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);
  HRESULT end = S_OK;
  {
    CDbTransaction transaction(log_.Get(), db_.get(), nullptr, 50ms);
    ASSERT_EQ(Exec("INSERT INTO t_clip VALUES (3);"), SQLITE_OK);
    end = transaction.End();
  }
  sqlite3_finalize(reading);
  EXPECT_EQ(end, E_FAIL);
  EXPECT_EQ(log_->Count(Level::Error, L"SQL exec timeout (COMMIT)"), 1);
  EXPECT_EQ(StoredIds(), "1,2\n");
  EXPECT_TRUE(sqlite3_get_autocommit(db_.get()));
}

// A transaction that begins without waiting tells a busy file apart from a
// failure, so that its owner can wait without holding a lock of its own;
// a reader begins beside another process's pending write.
TEST_F(DbTransactionTest, ABeginWithoutWaitingReportsABusyFileQuietly) {
  const struct {
    const char* what;
    const char* otherBegin;
    CDbTransaction::Mode mode;
    HRESULT begin;
  } cases[] = {
      {"a writer beside an exclusive holder", "BEGIN EXCLUSIVE", CDbTransaction::Mode::Write, S_FALSE},
      {"a writer beside a pending write", "BEGIN IMMEDIATE", CDbTransaction::Mode::Write, S_FALSE},
      {"a reader beside a pending write", "BEGIN IMMEDIATE", CDbTransaction::Mode::Read, S_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OtherSqliteTransaction other(path_, c.otherBegin);
    ASSERT_TRUE(other.Held());
    HRESULT begin = E_FAIL;
    {
      CDbTransaction transaction(log_.Get(), db_.get(), c.mode, &begin);
      if (begin == S_OK) {
        sqlite3_stmt* reading = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_.get(), "SELECT count(*) FROM t_clip;", -1, &reading, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(reading), SQLITE_ROW);
        sqlite3_finalize(reading);
      }
    }
    EXPECT_EQ(begin, c.begin);
    EXPECT_TRUE(log_->Lines().empty());
    EXPECT_TRUE(sqlite3_get_autocommit(db_.get())) << "nothing is left open";
  }
  HRESULT begin = S_OK;
  CDbTransaction none(log_.Get(), nullptr, CDbTransaction::Mode::Write, &begin);
  EXPECT_EQ(begin, E_FAIL);
}

}  // namespace
