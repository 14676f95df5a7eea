#pragma once
// File-system paths to and from wide text. A path holds the UTF-8 bytes the
// system calls take. std::filesystem's own wide conversions (the constructor
// from wchar_t text and the wide getters) go through the "C" locale in
// libstdc++ and throw at the first character outside ASCII, so wide text
// becomes a path, and a path wide text, only here (scripts/check-paths).
// Bytes of a name that are not UTF-8 are carried as the text module carries
// them (U+DC80..U+DCFF), so the wide path names the same file.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

std::filesystem::path PathFromWide(std::wstring_view text);
std::wstring WideFromPath(const std::filesystem::path& path);

}  // namespace platform
