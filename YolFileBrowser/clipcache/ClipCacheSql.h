#pragma once
// The statement rules of the clip cache: texts are bound and read as
// UTF-16; a busy database is retried every millisecond for up to 60 s; every
// failure is logged as "SQL exec error : %d (...)" or "SQL exec timeout
// (...)", the bracket naming the statement and the operation; rows are named
// in IN lists of at most 1000 parameters.

#include <sqlite3.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "YolFileBrowser/store/SqliteStatement.h"
#include "common/log/JovLog.h"

// The most ids one IN list names.
inline constexpr std::size_t kClipCacheInListLimit = 1000;

void BindClipCacheText(sqlite3_stmt* statement, int position, std::wstring_view text);
// The empty text for NULL.
std::wstring ClipCacheColumnText(sqlite3_stmt* statement, int column);

// Prepares sql; a failure is logged with the connection's error code.
SqliteStatement PrepareClipCacheStatement(sqlite3* db, const char* sql, const CJovLog& log, const wchar_t* what);

// Steps a statement that changes data or looks one row up, logs a result
// other than SQLITE_DONE or SQLITE_ROW, then clears its bindings and resets
// it. Returns the result (SQLITE_BUSY after the limit).
int StepClipCacheStatement(sqlite3_stmt* statement, const CJovLog& log, const wchar_t* what);

// Steps a query through its rows, handing each to row; true when it ended
// with SQLITE_DONE. Failures and time-outs are logged. The statement is
// reset afterwards, also when row throws.
[[nodiscard]] bool ForEachClipCacheRow(sqlite3_stmt* statement, const CJovLog& log, const wchar_t* what,
                                       const std::function<void(sqlite3_stmt*)>& row);

// Calls batch(start, count) for each run of at most kClipCacheInListLimit
// of total items.
void ForEachClipCacheBatch(std::size_t total, const std::function<void(std::size_t, std::size_t)>& batch);

// prefix, "?" once per item of the batch joined by ",", then suffix.
std::string MakeClipCacheInList(std::string_view prefix, std::size_t start, std::size_t total, std::string_view suffix);
