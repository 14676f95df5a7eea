#pragma once
// The identity of a file the player opens: shortcuts, the canonical form of
// a path, and its share name when it lies on a mounted network share. Paths
// of any length are taken.

#include <string>

#include "common/files/MountTable.h"
#include "platform/win/Types.h"

// This desktop has no shell links: a ".lnk" path (any letter case) cannot be
// resolved and gives FALSE; any other path is its own target.
BOOL ResolveShortcut(const std::wstring& path, std::wstring& target);

// The absolute form of path (a relative one is taken from the current
// folder) with "." and ".." parts and doubled separators removed, links not
// resolved; a path on a mounted share becomes "//server/share/...". A UNC
// path keeps its server and share, written with slashes. FALSE for an empty
// path or a shortcut.
BOOL GetCanonicalPath(const std::wstring& path, std::wstring& canonical,
                      const MountTable& mounts = MountTable::Current());
