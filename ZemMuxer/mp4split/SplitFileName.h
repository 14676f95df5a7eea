#pragma once
// The names of the further files of a split MP4 output: a numbered suffix
// between the path without its extension and the extension.

#include <cstdint>
#include <string>

// n counts the files already opened (1 for the second file). Styles: 1
// "-%02d", 2 "_%d", 3 "_(%d)", 4 "_%03d", 5 "_(%03d)", 0 and any other "(%d)".
std::wstring SplitFileName(const std::wstring& path, std::uint32_t style, std::uint32_t n);
