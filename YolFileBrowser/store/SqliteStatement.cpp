#include "YolFileBrowser/store/SqliteStatement.h"

#include <thread>

SqliteStatement PrepareStatement(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (!db || sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  return SqliteStatement(statement);
}

int StepWithBusyRetry(sqlite3_stmt* statement, std::chrono::milliseconds limit) {
  int result = sqlite3_step(statement);
  if (result != SQLITE_BUSY) return result;
  // The clock starts when the database is first found busy, so stepping
  // through a query's rows reads no clock.
  const auto start = std::chrono::steady_clock::now();
  while (result == SQLITE_BUSY) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (std::chrono::steady_clock::now() - start > limit) return SQLITE_BUSY;
    result = sqlite3_step(statement);
  }
  return result;
}
