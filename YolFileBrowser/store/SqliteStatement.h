#pragma once
// Prepared SQLite statements owned by a unique_ptr that finalises them, and
// the store family's rule for a busy database: a statement that answers
// SQLITE_BUSY is stepped again every millisecond until the limit (60 s)
// has passed. SQLite's own busy timeout is never set.

#include <sqlite3.h>

#include <chrono>
#include <memory>

struct SqliteFinalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

inline constexpr std::chrono::milliseconds kBusyRetryLimit{60000};

// The statement, or null when it does not prepare (a null connection too).
SqliteStatement PrepareStatement(sqlite3* db, const char* sql);

// Steps statement, retrying while it is busy; SQLITE_BUSY when more than
// limit has passed, else the result of the last step.
int StepWithBusyRetry(sqlite3_stmt* statement, std::chrono::milliseconds limit = kBusyRetryLimit);
