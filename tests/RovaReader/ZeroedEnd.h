#pragma once
// Overwrites the last tenth of a media file with zeros, in place: the
// pictures stored there can no longer be read, while the file still
// claims them.

#include <filesystem>
#include <fstream>
#include <string>

inline bool ZeroTheLastTenth(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size < 10) return false;
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(size - size / 10));
  const std::string zeros(size / 10, '\0');
  file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  return static_cast<bool>(file.flush());
}
