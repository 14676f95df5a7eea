#pragma once
// The name under which the in/out, marker and timeline file managers keep
// an open clip's data: the file name of the first path (the content file
// when there is one) without its extension, "_" and eight lower-case hex
// digits of the FNV-1a hash of that full path.

#include <string>

std::wstring MakeClipDataName(const std::wstring& path);

// The file name without its folder (either separator) and extension.
std::wstring FileStem(const std::wstring& path);
