#pragma once
// A damaged copy of a saved file's text for the load tests: one to eight
// edits, each a byte replaced from alphabet, up to 15 bytes cut, or a run of
// up to longestRepeat - 1 bytes repeated in place. The same seed makes the
// same copies.

#include <random>
#include <string>
#include <string_view>

inline std::string DamagedText(std::string text, std::mt19937& random, std::string_view alphabet,
                               size_t longestRepeat) {
  const int edits = 1 + static_cast<int>(random() % 8);
  for (int edit = 0; edit < edits && !text.empty(); ++edit) {
    const size_t at = random() % text.size();
    switch (random() % 3) {
      case 0:
        text[at] = alphabet[random() % alphabet.size()];
        break;
      case 1:
        text.erase(at, random() % 16);
        break;
      default:
        text.insert(at, text.substr(at, random() % longestRepeat));
    }
  }
  return text;
}
