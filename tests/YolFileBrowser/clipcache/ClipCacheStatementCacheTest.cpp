// The clip cache's kept statements: one statement for each text, handed
// back reset and unbound, and a text that did not prepare tried again.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include "YolFileBrowser/clipcache/ClipCacheStatementCache.h"

namespace {

struct SqliteClose {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};

class ClipCacheStatementCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    db_.reset(db);
  }
  void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

  // sqlite3_close refuses a connection that still has statements. The caches are locals of the
  // test bodies, so they are gone before this member closes the connection.
  std::unique_ptr<sqlite3, SqliteClose> db_;
  CJovLog log_{nullptr};
};

TEST_F(ClipCacheStatementCacheTest, HandsBackTheSameStatementResetAndUnbound) {
  Exec("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2), (3);");
  const std::string sql = "SELECT n FROM t WHERE n >= ? ORDER BY n;";
  ClipCacheStatementCache cache(db_.get());
  sqlite3_stmt* first = cache.Get(sql, log_, L"first");
  ASSERT_NE(first, nullptr);
  // With 2 bound, the first step skips the row 1 and stops at 2, with the row 3 still to come.
  sqlite3_bind_int(first, 1, 2);
  ASSERT_EQ(sqlite3_step(first), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(first, 0), 2);

  // Left in the middle of its rows with a parameter bound.
  sqlite3_stmt* again = cache.Get(sql, log_, L"again");
  EXPECT_EQ(again, first);
  // A statement that has been stepped and neither finished nor reset counts as busy, so zero here
  // means that Get reset it.
  EXPECT_EQ(sqlite3_stmt_busy(again), 0);
  ASSERT_EQ(sqlite3_step(again), SQLITE_DONE) << "n >= NULL matches no row once the binding is cleared";

  EXPECT_NE(cache.Get("SELECT n FROM t;", log_, L"other"), first);
}

TEST_F(ClipCacheStatementCacheTest, TriesATextThatDidNotPrepareAgain) {
  ClipCacheStatementCache cache(db_.get());
  const std::string sql = "SELECT n FROM later;";
  // SQLite looks up table names while preparing, so the text fails until the table exists.
  EXPECT_EQ(cache.Get(sql, log_, L"before the table"), nullptr);
  Exec("CREATE TABLE later (n INTEGER); INSERT INTO later VALUES (7);");
  sqlite3_stmt* statement = cache.Get(sql, log_, L"after the table");
  // A cache that kept the null of the first attempt under this text would hand it out again here.
  ASSERT_NE(statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), 7);
}

}  // namespace
