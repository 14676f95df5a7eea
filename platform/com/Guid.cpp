/*
 * Converts GUIDs between binary and text; both parsers share one template, and the wide form is
 * built from the narrow one.
 */
#include "platform/com/Guid.h"

#include <cstdio>

namespace platform {

std::optional<GUID> ParseGuid(std::string_view text) { return guid_detail::Parse(text); }

std::optional<GUID> ParseGuid(std::wstring_view text) { return guid_detail::Parse(text); }

std::string GuidToUtf8(const GUID& g) {
  // 32 digits, 4 dashes, 2 braces and the terminator.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

std::wstring GuidToString(const GUID& guid) {
  const std::string text = GuidToUtf8(guid);
  // The text is pure ASCII, so each char widens unchanged.
  return std::wstring(text.begin(), text.end());
}

}  // namespace platform
