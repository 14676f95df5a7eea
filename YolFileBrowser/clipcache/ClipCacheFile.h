#pragma once
// The file of the clip cache: "ClipCache.sqlite3" in the folder "ClipCache"
// of a data folder. It is opened with the UTF-16 open call, so a new file
// stores its texts as UTF-16, and is made with the page size
// kClipCachePageSize. On close the store leaves an older file with that
// page size, rebuilt once when it had another, and private to its owner.

#include <sqlite3.h>

#include <string>

#include "JovLogWriter.h"
#include "platform/com/Result.h"

// Makes the folder with its parents and opens the file; E_FAIL when either
// fails (db is then null). path receives the file's path; setAside the path
// of a damaged file that was set aside for a new one (OpenCheckedStoreFile),
// or empty. setAside and log may be null.
[[nodiscard]] HRESULT OpenClipCacheFile(LPCWSTR dataFolder, sqlite3** db, std::string* path,
                                        std::wstring* setAside = nullptr, IJovLogWriter* log = nullptr) noexcept;

// Sets the page size when it differs (unless the file at path is gone),
// closes db and makes the file at path private. Failures are logged (log
// may be null).
void CloseClipCacheFile(sqlite3* db, const std::string& path, IJovLogWriter* log);
