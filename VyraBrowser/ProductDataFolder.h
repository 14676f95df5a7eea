#pragma once
// The product's data folder, "<all-users data folder>/Zarvo/Vyra Browser",
// where the log configuration, the log and the browser's stores live. The
// all-users data folder is $XDG_DATA_HOME (by default ~/.local/share);
// $VYRA_DATA_FOLDER, when set, stands for "<all-users data folder>/Zarvo" so
// that tests run in a folder of their own.

#include <string>

#include "platform/com/Result.h"

inline constexpr wchar_t kProductName[] = L"Vyra Browser";

// HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) when neither variable names an
// absolute folder and there is no home folder.
[[nodiscard]] HRESULT LocateProductDataFolder(std::wstring& folder);

// Joins path parts with one separator between them and none at the end; an
// empty part leaves the other as it is.
std::wstring AppendPath(const std::wstring& folder, const std::wstring& name);

// Creates the missing folders of path (UTF-8), each private to the user
// (0700); folders that exist keep their rights.
void CreatePrivateFolders(const std::string& path);
