#pragma once
// What kind of folder the walk is in: network folders are confirmed at a
// slower pace, and the desktop's trash folders are not walked.

#include <filesystem>
#include <string>

// A UNC path, or a folder on a network file system (NFS or SMB/CIFS).
bool IsNetworkFolder(const std::wstring& path);

// ".Trash" and ".Trash-<uid>" at the top of a volume, and the user's own
// trash in the data folder.
bool IsTrashFolder(const std::filesystem::path& folder);
