// Stepping a query through its rows: the statement is reset on every way
// out, a row that throws included.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "YolFileBrowser/clipcache/ClipCacheSql.h"
#include "support/TemporaryFolder.h"

namespace {

struct SqliteClose {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, SqliteClose>;

Connection Open(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  return Connection(db);
}

// A statement left in its rows would go on from where it stopped, its new
// binding refused, and hold the file's read lock, so another connection
// could not write.
TEST(ClipCacheRowStep, ARowThatThrowsLeavesTheStatementReset) {
  const TemporaryFolder folder;
  const Connection reader = Open(folder.File("rows.sqlite3"));
  const Connection writer = Open(folder.File("rows.sqlite3"));
  ASSERT_EQ(sqlite3_exec(writer.get(), "CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2), (3);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  const CJovLog log(nullptr);
  const SqliteStatement query = PrepareClipCacheStatement(reader.get(), "SELECT n FROM t WHERE n <= ? ORDER BY n;", log,
                                                          L"select in ARowThatThrowsLeavesTheStatementReset");
  ASSERT_TRUE(query);

  ASSERT_EQ(sqlite3_bind_int(query.get(), 1, 3), SQLITE_OK);
  EXPECT_THROW((void)ForEachClipCacheRow(query.get(), log, L"first",
                                         [](sqlite3_stmt*) { throw std::runtime_error("a row that cannot be taken"); }),
               std::runtime_error);

  EXPECT_EQ(sqlite3_exec(writer.get(), "INSERT INTO t VALUES (0);", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_bind_int(query.get(), 1, 1), SQLITE_OK);
  std::vector<int> rows;
  EXPECT_TRUE(ForEachClipCacheRow(query.get(), log, L"again",
                                  [&](sqlite3_stmt* row) { rows.push_back(sqlite3_column_int(row, 0)); }));
  EXPECT_EQ(rows, (std::vector<int>{0, 1}));
}

}  // namespace
