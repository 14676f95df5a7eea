/*
 * Streams the file's buffer into a string in binary mode, so no line ending is translated; the
 * byte version copies that string.
 */
#include "support/WholeFile.h"

#include <fstream>
#include <sstream>

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return std::move(content).str();
}

std::vector<std::uint8_t> ReadWholeFileBytes(const std::filesystem::path& path) {
  const std::string content = ReadWholeFile(path);
  return {content.begin(), content.end()};
}
