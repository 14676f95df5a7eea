#pragma once
// The text conversions of the settings classes: their documents hold UTF-8,
// the rest of the system wide text. A null text converts to an empty one, a
// conversion stops at the first zero character, and invalid input becomes
// U+FFFD as everywhere in the system.

#include <string>

#include "platform/text/Utf.h"

inline std::string WideToUtf8(const wchar_t* text) { return text ? platform::WideToUtf8(text) : std::string(); }

inline std::wstring Utf8ToWide(const char* text) { return text ? platform::Utf8ToWide(text) : std::wstring(); }

inline std::wstring Utf8StringToWide(const std::string& text) { return Utf8ToWide(text.c_str()); }
