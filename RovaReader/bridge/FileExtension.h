#pragma once
// The extension of a path as the reader engine chooses readers by it.

#include <string_view>

// From the last dot of the last path component on (".mp4"); empty when that
// component has no dot. A bare extension is its own extension.
std::wstring_view FileExtension(std::wstring_view path);

// Compares ASCII letters without regard to case.
bool SameExtension(std::wstring_view a, std::wstring_view b);
