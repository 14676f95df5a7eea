#pragma once
// The one text form of GUIDs in the SQLite stores: 36 lower-case hexadecimal
// characters with dashes and without braces.

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/Guid.h"

std::wstring FormatGuidText(const GUID& guid);
// Digits of either case; braces, other lengths and other characters are
// refused.
std::optional<GUID> ParseGuidText(std::wstring_view text);
