#pragma once
// The clip cache object of one data folder: the file
// "ClipCache/ClipCache.sqlite3" under it, behind IYolClipCacheControl and
// IYolClipCacheControl2. One lock serialises every call, and every call is
// one transaction. Calls whose statements belong together (saving or
// replacing a preset's clips, deleting clips or a preset, the chapter and
// in/out syncs) are undone whole when one of their statements fails; the
// single-field updates keep what they could write.
//
// A cache whose file was deleted closes at its next call, without making a
// new file, and fails that call and every later one with E_FAIL.

#include <string>

#include "JovLogWriter.h"
#include "YolClipCacheControl.h"

// Creates the cache and opens it on dataFolder (the folder "ClipCache" is
// made when missing). E_FAIL when the folder or the file cannot be made or
// opened, or the schema's transaction cannot begin; cache is then untouched.
// A damaged file is set aside and a new one made; setAside (may be null)
// receives the damaged file's new path, or empty.
[[nodiscard]] HRESULT CreateClipDatabase(IYolClipCacheControl** cache, LPCWSTR dataFolder, IJovLogWriter* log,
                                         std::wstring* setAside = nullptr);
