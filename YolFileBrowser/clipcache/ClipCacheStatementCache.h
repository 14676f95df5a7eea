#pragma once
// The queries the clip cache runs once per batch of an IN list, prepared
// once for the connection and kept: parsing a list of 1000 parameters costs
// as much as running it. A statement that does not prepare is not kept, so
// the next call tries again.

#include <sqlite3.h>

#include <string>
#include <unordered_map>

#include "YolFileBrowser/store/SqliteStatement.h"
#include "common/log/JovLog.h"

class ClipCacheStatementCache {
 public:
  explicit ClipCacheStatementCache(sqlite3* db) : db_(db) {}

  // The statement of sql, reset and without bindings; null when it does not
  // prepare (logged as PrepareClipCacheStatement does). It stays owned by
  // the cache.
  sqlite3_stmt* Get(const std::string& sql, const CJovLog& log, const wchar_t* what);

 private:
  sqlite3* db_;
  std::unordered_map<std::string, SqliteStatement> statements_;
};
