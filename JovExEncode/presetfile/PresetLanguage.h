#pragma once
// The language ids ("LCID"s) that preset names are tagged with and compared
// against: a locale name in language-region form ("ja-JP") as the Windows
// system numbers it, and the user interface language of this process.

#include <string_view>

#include "platform/win/Types.h"

namespace presetfile {

// The id of a locale name, matched without regard to ASCII letter case; 0
// for a name the table does not know.
INT LocaleNameToId(std::string_view name);

// The id of the process's user interface language (QLocale::system()), 0
// when the table does not know it.
INT UiLanguageId();

}  // namespace presetfile
