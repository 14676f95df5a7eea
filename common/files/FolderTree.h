#pragma once
// File-system chores of the browser: clearing away empty folder trees, and
// the access left on files the browser writes for its user.

#include <string>

#include "platform/win/Types.h"

// Removes every empty folder below the folder, then the folder itself when
// it has become empty. Files, and links of any kind, are left where they
// are, with the folders above them. TRUE when the folder itself was removed.
BOOL RemoveEmptyFolderTree(const std::wstring& folder);

// Leaves the named file readable and writable by its owner alone (a folder
// 0700), since what the browser stores holds patient data that no other
// account of the machine needs. A link is left alone; failures are silent.
void SetEveryoneFullAccess(const std::wstring& path);
