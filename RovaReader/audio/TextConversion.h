#pragma once
// Text from the outside libraries the readers use, for their log lines.

#include <string>

// A zero-terminated UTF-8 text as wide text; empty for null.
std::wstring Utf8ToWide(const char* text);
