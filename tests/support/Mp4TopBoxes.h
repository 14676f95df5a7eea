#pragma once
// The boxes at the top level of an MP4 file's bytes, in order, with their
// sizes (a 64-bit size where the box has one, the rest of the file for a
// size of 0).

#include <cstdint>
#include <string>
#include <vector>

struct Mp4TopBox {
  std::string type;
  std::uint64_t size;
};

inline std::vector<Mp4TopBox> Mp4TopBoxes(const std::string& bytes) {
  const auto number = [&](std::size_t at, std::size_t length) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < length; ++i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
  };
  std::vector<Mp4TopBox> boxes;
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    std::uint64_t size = number(at, 4);
    if (size == 1 && at + 16 <= bytes.size()) size = number(at + 8, 8);
    if (size == 0) size = bytes.size() - at;
    if (size < 8) break;
    boxes.push_back({bytes.substr(at + 4, 4), size});
    at += size;
  }
  return boxes;
}
