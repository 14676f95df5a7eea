#pragma once
// The access of a store's database file: read and write for the owner alone
// (0600), in folders of the owner alone (0700). The file holds the user's
// presets, clip data and labels, which no other account of the machine needs.

#include <filesystem>
#include <string>

// Makes the missing folders of file (0700) and, when file is missing, the
// empty file (0600), before SQLite opens it: SQLite would create the database
// with the umask's mode and gives its journals the database's mode, so a
// store prepared here is private from its first byte, closed cleanly or not.
// An existing file is made private; a symbolic link is left as it is. False
// when a folder or the file cannot be made.
[[nodiscard]] bool PrepareStoreFile(const std::filesystem::path& file);

// Makes the file private. A missing file and a symbolic link (whose target
// is someone else's business) are left alone.
void MakeFilePrivate(const std::string& path);
