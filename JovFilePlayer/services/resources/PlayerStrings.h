#pragma once
// The player core's string table in English and Japanese; the process
// locale chooses.

#include <string>

#include "platform/text/LoadedFormat.h"
#include "platform/win/Types.h"

// Empty for an id without a string.
std::wstring LoadPlayerString(UINT id);
// Forces a language for tests: true Japanese, false English; the locale
// decides again after ResetPlayerLanguage.
void SetPlayerLanguage(bool japanese);
void ResetPlayerLanguage();

// The string formatted with the arguments; the text as it stands when its
// conversions do not match them.
template <typename... Args>
std::wstring FormatPlayerString(UINT id, Args... args) {
  return platform::FormatLoadedWide(LoadPlayerString(id), args...);
}
