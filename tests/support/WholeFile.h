#pragma once
// The whole of a file, byte for byte: empty when it cannot be read.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

std::string ReadWholeFile(const std::filesystem::path& path);
std::vector<std::uint8_t> ReadWholeFileBytes(const std::filesystem::path& path);
