/*
 * Wraps the SQLite calls of the clip cache, passing texts as UTF-16 and logging failures with the
 * caller's description. A prepared statement gets its values bound and then goes to
 * StepClipCacheStatement for a single step or to ForEachClipCacheRow for its rows. Both leave it
 * reset for reuse, but only the single step also clears the bindings. Long lists are cut into
 * batches that share one limit with the placeholder text.
 */
#include "YolFileBrowser/clipcache/ClipCacheSql.h"

#include <algorithm>

#include "YolFileBrowser/store/SqlPlaceholderList.h"
#include "platform/text/Utf.h"

void BindClipCacheText(sqlite3_stmt* statement, int position, std::wstring_view text) {
  const std::u16string text16 = platform::WideToUtf16(text);
  // The length is in bytes, so "abc" passes 6. SQLITE_TRANSIENT makes SQLite copy the text, which
  // is needed because text16 ends with this function.
  sqlite3_bind_text16(statement, position, text16.c_str(), static_cast<int>(text16.size() * sizeof(char16_t)),
                      SQLITE_TRANSIENT);
}

std::wstring ClipCacheColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
  if (!text) return {};
  // Asked for after sqlite3_column_text16, so the byte count belongs to the UTF-16 form.
  const auto length = static_cast<std::size_t>(sqlite3_column_bytes16(statement, column)) / sizeof(char16_t);
  return platform::Utf16ToWide(std::u16string_view(text, length));
}

SqliteStatement PrepareClipCacheStatement(sqlite3* db, const char* sql, const CJovLog& log, const wchar_t* what) {
  SqliteStatement statement = PrepareStatement(db, sql);
  if (!statement) log.Error(L"SQL exec error : %d (%s)", db ? sqlite3_errcode(db) : SQLITE_MISUSE, what);
  return statement;
}

namespace {

void LogFailure(int result, const CJovLog& log, const wchar_t* what) {
  if (result == SQLITE_BUSY)
    log.Error(L"SQL exec timeout (%s)", what);
  else
    log.Error(L"SQL exec error : %d (%s)", result, what);
}

class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;
  ~ResetOnExit() { sqlite3_reset(statement_); }

 private:
  sqlite3_stmt* statement_;
};

}  // namespace

int StepClipCacheStatement(sqlite3_stmt* statement, const CJovLog& log, const wchar_t* what) {
  const int result = StepWithBusyRetry(statement);
  if (result != SQLITE_DONE && result != SQLITE_ROW) LogFailure(result, log, what);
  // The result is saved before this cleanup, but a returned SQLITE_ROW only tells that a row
  // existed; its columns can no longer be read.
  sqlite3_clear_bindings(statement);
  sqlite3_reset(statement);
  return result;
}

bool ForEachClipCacheRow(sqlite3_stmt* statement, const CJovLog& log, const wchar_t* what,
                         const std::function<void(sqlite3_stmt*)>& row) {
  // However the rows end: a statement left in them would hold the file's
  // read lock and go on from where it stopped.
  const ResetOnExit reset(statement);
  for (;;) {
    // Each row restarts the busy period.
    const int result = StepWithBusyRetry(statement);
    if (result == SQLITE_ROW) {
      row(statement);
      continue;
    }
    if (result == SQLITE_DONE) return true;
    LogFailure(result, log, what);
    return false;
  }
}

void ForEachClipCacheBatch(std::size_t total, const std::function<void(std::size_t, std::size_t)>& batch) {
  // If the limit were 100, a total of 250 would give the batches (0, 100), (100, 100) and (200,
  // 50). A total of 0 calls nothing.
  for (std::size_t start = 0; start < total; start += kClipCacheInListLimit)
    batch(start, std::min(kClipCacheInListLimit, total - start));
}

std::string MakeClipCacheInList(std::string_view prefix, std::size_t start, std::size_t total,
                                std::string_view suffix) {
  std::string sql(prefix);
  sql += MakeSqlPlaceholderList(start, total, kClipCacheInListLimit);
  sql += suffix;
  return sql;
}
