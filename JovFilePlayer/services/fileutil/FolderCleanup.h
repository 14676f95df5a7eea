#pragma once
// Clearing away folder trees the player fills (exchange folders, thumbnail
// and waveform caches). None of these follows a link: a link in a tree is
// removed or skipped as an entry of its own, and whatever it points to stays,
// so a clean-up never leaves the folder it was given. Paths of any length are
// taken.

#include <string>

#include "JovLogWriter.h"
#include "platform/win/Types.h"

// Deletes the folder with all it holds. The first entry that cannot be
// deleted ends the work with FALSE, leaving the rest; a folder that is itself
// a link gives FALSE.
BOOL DeleteFolderTree(const std::wstring& folder);

// Removes every empty folder of the tree, and the folder itself when it ends
// up empty (TRUE then); folders that lead to files stay.
BOOL RemoveEmptyFolders(const std::wstring& folder);

// Deletes the regular files of the tree whose last write lies at least days
// days back, oldest first, while the time budget (milliseconds, measured on
// the monotonic clock from the call) lasts. TRUE when the budget ran out
// before every file was examined, FALSE otherwise. Folders stay.
BOOL DeleteOldFiles(IJovLogWriter* log, const std::wstring& folder, int days, ULONGLONG budgetMs);
