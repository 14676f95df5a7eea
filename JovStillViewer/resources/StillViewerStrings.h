#pragma once
// The still viewer's string table in English and Japanese; the process
// locale chooses. A command's text holds its menu text and its tool tip,
// parted by "\r\n".

#include <string>

#include "platform/win/Types.h"

// Empty for an id without a string.
std::wstring LoadStillViewerString(UINT id);
// Forces a language for tests: true Japanese, false English; the locale
// decides again after ResetStillViewerLanguage.
void SetStillViewerLanguage(bool japanese);
void ResetStillViewerLanguage();
