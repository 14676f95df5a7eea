#pragma once
// Whether a file the codec SDK's import library failed to open is worth a
// second open without its index mode: raw H.264 and HEVC streams always
// are, other files only below 1 GiB, since the second open scans the whole
// file again. Stateless; any thread.

#include <cstdint>
#include <string>

bool RetriesOpenWithoutIndexMode(const std::wstring& path, std::uint64_t size);
