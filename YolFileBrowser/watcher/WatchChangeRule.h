#pragma once
// Which inotify records make the search folders worth checking again: any
// change except to a file whose extension is on the ignore list (the
// browser's own stores with their journals, the analysis plug-ins' results)
// or to anything in the browser's own folders (its log, thumbnails and
// temporary files), and a lost batch of records, which may have held
// anything.

#include <set>
#include <string>
#include <vector>

#include "JovLogWriter.h"

// ".sqlite3" and "." + the Type of every analysis plug-in, in lower case.
std::set<std::wstring> IgnoredExtensions(IJovLogWriter* log);

// name is the record's file name (empty for the watched folder itself). A
// store's journal ("<store>-journal", "-wal", "-shm") counts as its store.
bool IsRelevantChange(unsigned mask, const std::wstring& name, const std::set<std::wstring>& ignored);

// True when path is one of the folders or lies below one. Paths are
// absolute, without a closing "/"; an empty path (an unknown watch) is none.
bool IsInOwnFolder(const std::string& path, const std::vector<std::string>& ownFolders);
