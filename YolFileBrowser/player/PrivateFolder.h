#pragma once
// Folders the browser makes for files it hands the player: missing folders
// of the chain are made readable by the user alone (0700).

#include <string>

inline constexpr int kFolderCreated = 0;
inline constexpr int kFolderExisted = 183;

// kFolderCreated when the last folder was made, kFolderExisted when it was
// there, else the system's error number.
int MakePrivateFolderChain(const std::string& folder);
