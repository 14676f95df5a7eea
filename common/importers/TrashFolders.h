#pragma once
// The desktop's trash folders, which a folder walk does not enter: ".Trash"
// and ".Trash-<uid>" at the top of a volume, and the user's own trash in the
// data folder.

#include <filesystem>

bool IsTrashFolder(const std::filesystem::path& folder);
