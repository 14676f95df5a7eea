#pragma once
// Reads a still file whole into memory for the decoders that work over a
// buffer. Logs why a file cannot be read.

#include <string>
#include <vector>

#include "common/log/RovaLog.h"

// E_FAIL when the file cannot be opened, sized or read, or is empty.
[[nodiscard]] HRESULT LoadWholeFile(const std::wstring& path, const CRovaLog& log, std::vector<BYTE>& out);

// Whether two frame file names name the same file, without regard to case.
bool SameStillPath(const std::wstring& a, const std::wstring& b);
