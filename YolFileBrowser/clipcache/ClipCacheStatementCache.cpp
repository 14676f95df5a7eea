/*
 * Looks a statement up by its exact SQL text and prepares it on a miss; a second Get of the same
 * text resets rows the first caller may still be reading.
 */
#include "YolFileBrowser/clipcache/ClipCacheStatementCache.h"

#include "YolFileBrowser/clipcache/ClipCacheSql.h"

sqlite3_stmt* ClipCacheStatementCache::Get(const std::string& sql, const CJovLog& log, const wchar_t* what) {
  if (const auto found = statements_.find(sql); found != statements_.end()) {
    sqlite3_reset(found->second.get());
    sqlite3_clear_bindings(found->second.get());
    return found->second.get();
  }
  SqliteStatement statement = PrepareClipCacheStatement(db_, sql.c_str(), log, what);
  if (!statement) return nullptr;
  return statements_.emplace(sql, std::move(statement)).first->second.get();
}
