#pragma once
// The open-source licence text that ships beside the program, as the
// licence page shows it.

#include <QString>
#include <cstddef>
#include <filesystem>

// Read at most this many bytes of the licence file.
inline constexpr std::size_t kLicenseTextLimit = 1024 * 1024;

// The file's UTF-8 text up to its first zero byte and at most limit bytes,
// cut before a character the limit would split; empty when the file cannot
// be read.
QString ReadLicenseText(const std::filesystem::path& file, std::size_t limit = kLicenseTextLimit);
