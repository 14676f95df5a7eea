#pragma once
// Folders the player makes for its own files (projects, exchange files):
// private to the user (0700), since what they hold names patients' clips.

#include <string>

// Makes the folder and every missing parent. 0 when the folder exists
// afterwards (made or already there), else the error number of the part
// that could not be made.
int CreatePrivateFolderChain(const std::wstring& folder);
