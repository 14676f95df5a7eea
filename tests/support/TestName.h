#pragma once
// A parameterised case's name from the words that describe it, as gtest
// takes it (letters and digits only): "low-level time-addressed" gives
// "LowLevelTimeAddressed".

#include <cctype>
#include <string>
#include <string_view>

inline std::string TestNameOf(std::string_view words) {
  std::string name;
  bool wordStarts = true;
  for (const char c : words) {
    const auto letter = static_cast<unsigned char>(c);
    if (!std::isalnum(letter)) {
      wordStarts = true;
      continue;
    }
    name += wordStarts ? static_cast<char>(std::toupper(letter)) : c;
    wordStarts = false;
  }
  return name;
}
