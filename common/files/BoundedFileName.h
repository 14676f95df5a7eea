#pragma once
// File names that fit the file system's 255 bytes however long the name
// they are made from.

#include <string>

// The stem of a file whose name, with suffix, fits: the stem itself when it
// fits, else as much of it as fits before "_" and the SHA-256 of the stem's
// file-system bytes in lower-case hex, so that two long stems that share
// their start still give two names.
std::wstring BoundedStem(const std::wstring& stem, const std::wstring& suffix);
