#pragma once
// The player core's string table in English and Japanese; the process
// locale chooses.

#include <string>

#include "platform/text/FormatCheck.h"
#include "platform/win/Types.h"

// Empty for an id without a string.
std::wstring LoadPlayerString(UINT id);
// Forces a language for tests: true Japanese, false English; the locale
// decides again after ResetPlayerLanguage.
void SetPlayerLanguage(bool japanese);
void ResetPlayerLanguage();

namespace player_strings_detail {
std::wstring FormatLoaded(const wchar_t* format, ...);
}  // namespace player_strings_detail

// The string formatted with the arguments; the text as it stands when its
// conversions do not match them (a table entry is checked when it is used,
// since it is no literal).
template <typename... Args>
std::wstring FormatPlayerString(UINT id, Args... args) {
  const std::wstring format = LoadPlayerString(id);
  constexpr platform::FormatArgument kinds[sizeof...(Args) + 1] = {platform::FormatArgumentOf<Args>()...};
  if (!platform::WideFormatMatches(format, kinds, sizeof...(Args))) return format;
  return player_strings_detail::FormatLoaded(format.c_str(), args...);
}
