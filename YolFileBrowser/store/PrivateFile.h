#pragma once
// The access a store leaves its database file with when it closes: read and
// write for the owner alone (0600). The file holds the user's presets, clip
// data and labels, which no other account of the machine needs.

#include <string>

// Does nothing for a missing file.
void MakeFilePrivate(const std::string& path);
