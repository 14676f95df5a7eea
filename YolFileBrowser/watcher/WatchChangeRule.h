#pragma once
// Which inotify records make the search folders worth checking again: any
// change except to a file whose extension is on the ignore list (the
// browser's own stores, the analysis plug-ins' results), and a lost batch
// of records, which may have held anything.

#include <set>
#include <string>

#include "JovLogWriter.h"

// ".sqlite3" and "." + the Type of every analysis plug-in, in lower case.
std::set<std::wstring> IgnoredExtensions(IJovLogWriter* log);

// name is the record's file name (empty for the watched folder itself).
bool IsRelevantChange(unsigned mask, const std::wstring& name, const std::set<std::wstring>& ignored);
