#pragma once
// Where user-defined buttons come from: the ".cbx" files of the program
// folder and the pictures they name. Only files inside the program folder
// (after links are resolved) that are regular, owned by the user or root and
// writable by nobody else are read, so another account cannot plant a button
// or swap its picture.

#include <filesystem>
#include <vector>

// The "*.cbx" files directly in folder (the extension in any letter case),
// by name; folders and other kinds of files are left out.
std::vector<std::filesystem::path> FindCustomButtonFiles(const std::filesystem::path& folder);

// Whether path may be read as a button file or picture of programFolder.
bool IsTrustedCustomButtonFile(const std::filesystem::path& path, const std::filesystem::path& programFolder);
