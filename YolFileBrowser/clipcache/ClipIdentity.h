#pragma once
// The identity of a clip in the clip cache: its check sum together with its
// project path, the path compared without regard to letter case. The same
// comparison serves the matching in memory and, as the collation
// kClipPathCollation registered on the connection, the lookups in SQL, so a
// clip delivered with its path in other letter case is found both ways.

#include <sqlite3.h>

#include <string_view>

inline constexpr char kClipPathCollation[] = "CLIPPATH";

// Negative, zero or positive as a sorts before, equal to or after b with
// letter case folded.
int CompareClipPaths(std::wstring_view a, std::wstring_view b);
inline bool ClipPathsEqual(std::wstring_view a, std::wstring_view b) { return CompareClipPaths(a, b) == 0; }
// The same comparison of a path with a stored path read as UTF-16.
bool ClipPathsEqual(std::wstring_view a, std::u16string_view stored);

// Registers kClipPathCollation on db; the SQLite result.
int RegisterClipPathCollation(sqlite3* db);
