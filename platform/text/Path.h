#pragma once
// File-system paths to and from wide text. A path holds the UTF-8 bytes the
// system calls take. std::filesystem's own wide conversions (the constructor
// from wchar_t text and the wide getters) go through the "C" locale in
// libstdc++ and throw at the first character outside ASCII, so wide text
// becomes a path, and a path wide text, only here (scripts/check-paths). Bytes that are not UTF-8 read as U+FFFD,
// as everywhere in the text module.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

std::filesystem::path PathFromWide(std::wstring_view text);
std::wstring WideFromPath(const std::filesystem::path& path);

}  // namespace platform
