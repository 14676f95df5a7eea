#include "YolFileBrowser/clipcache/ClipCacheFile.h"

#include <filesystem>
#include <string>

#include "YolFileBrowser/clipcache/ClipCacheSchema.h"
#include "YolFileBrowser/clipcache/ClipCacheSql.h"
#include "YolFileBrowser/store/CheckedStoreFile.h"
#include "YolFileBrowser/store/PrivateFile.h"
#include "common/log/JovLog.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"

HRESULT OpenClipCacheFile(LPCWSTR dataFolder, sqlite3** db, std::string* path, std::wstring* setAside,
                          IJovLogWriter* log) noexcept {
  if (!dataFolder || !db || !path) return E_POINTER;
  *db = nullptr;
  return platform::GuardResult([&] {
    const std::filesystem::path folder = std::filesystem::path(platform::WideToUtf8(dataFolder)) / "ClipCache";
    const std::string file = (folder / "ClipCache.sqlite3").string();
    sqlite3* opened = nullptr;
    std::wstring aside;
    if (FAILED(OpenCheckedStoreFile(file, &opened, &aside, CJovLog(log)))) return E_FAIL;
    if (setAside) *setAside = aside;
    // A new file takes the page size with its first table, so it never needs
    // the rebuild on close; an existing file keeps its size until then.
    const std::string pageSize = "pragma page_size = " + std::to_string(kClipCachePageSize) + ";";
    if (sqlite3_exec(opened, pageSize.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close(opened);
      return E_FAIL;
    }
    *db = opened;
    *path = file;
    return S_OK;
  });
}

namespace {

int PageSize(sqlite3* db, const CJovLog& log) {
  constexpr wchar_t kWhat[] = L"pragma page_size in CClipDatabase::IsNeedPageSizeUpdate";
  int pageSize = -1;
  const SqliteStatement statement = PrepareClipCacheStatement(db, "pragma page_size;", log, kWhat);
  // A size that cannot be read is set again.
  if (statement)
    (void)ForEachClipCacheRow(statement.get(), log, kWhat,
                              [&](sqlite3_stmt* row) { pageSize = sqlite3_column_int(row, 0); });
  return pageSize;
}

}  // namespace

void CloseClipCacheFile(sqlite3* db, const std::string& path, IJovLogWriter* log) {
  const CJovLog logger(log);
  // A file deleted from outside gets nothing more: SQLite refuses to write
  // to a file that was unlinked, so its rebuild could only fail.
  std::error_code error;
  const bool present = !path.empty() && std::filesystem::exists(path, error);
  if (db && present && PageSize(db, logger) != kClipCachePageSize) {
    const std::string pragma = "pragma page_size = " + std::to_string(kClipCachePageSize) + ";";
    if (const int result = sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr); result != SQLITE_OK)
      logger.Error(L"SQL exec error : %d (pragma page_size = %d in CClipDatabase::UpdatePageSize)", result,
                   kClipCachePageSize);
    // The new size takes effect only when the file is rebuilt; that happens
    // once, the size staying from then on.
    else if (const int vacuum = sqlite3_exec(db, "VACUUM;", nullptr, nullptr, nullptr); vacuum != SQLITE_OK)
      logger.Error(L"SQL exec error : %d (vacuum in CClipDatabase::UpdatePageSize)", vacuum);
  }
  if (db) sqlite3_close(db);
  if (!path.empty()) MakeFilePrivate(path);
}
