#pragma once
// The names a clip copy makes: folder names from clip titles and file names
// from source files become one plain component that cannot leave the folder
// it is joined to, and a taken name gets the first free "-0001" to "-9999"
// number before its extension.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The longest component most file systems accept, in UTF-8 bytes.
inline constexpr std::size_t kMaxCopyComponentBytes = 255;

// One component: / \ : * ? " < > | and control characters become '_', "."
// and ".." become "_", trailing dots and blanks go, and the rest is cut on a
// character boundary to kMaxCopyComponentBytes. Empty only for empty input.
std::wstring SanitiseCopyComponent(std::wstring_view name);

// The plain target when it is free, else "name-0001.ext" up to
// "name-9999.ext", the name shortened so every candidate stays one
// component; none when all are taken.
std::optional<std::filesystem::path> MakeSequentialFileName(const std::filesystem::path& folder,
                                                            const std::wstring& fileName);

// Whether path, with every link resolved, lies inside root (or is root).
bool ResolvesUnder(const std::filesystem::path& path, const std::filesystem::path& root);

// UTF-8 paths for wide texts and back.
std::filesystem::path PathOf(std::wstring_view text);
std::wstring TextOf(const std::filesystem::path& path);
