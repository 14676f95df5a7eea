#pragma once
// The open of a store's SQLite file that a damaged file does not stop. The
// file is checked as it opens ("PRAGMA quick_check"); one that does not
// read as a database, or whose check finds damage, is closed and kept aside
// under a new name beside it, with its journal, and a new file is opened in
// its place, so the program works on with an empty store and the user can
// be told which store was lost.

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "common/log/JovLog.h"
#include "platform/com/Result.h"

// Prepares file (PrepareStoreFile) and opens it with the UTF-16 open call.
// A damaged file is renamed to "<name>.damaged-<UTC time>" (a number added
// when that name is taken) and logged; setAside receives its new path, or
// is emptied. A file that another connection holds, or that cannot be read
// for another reason than damage, is opened as it is. E_FAIL when the file
// cannot be prepared or opened, or a damaged file cannot be moved (db is
// then null).
[[nodiscard]] HRESULT OpenCheckedStoreFile(const std::filesystem::path& file, sqlite3** db, std::wstring* setAside,
                                           const CJovLog& log);
