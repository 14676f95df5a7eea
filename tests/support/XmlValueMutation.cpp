/*
 * Edits the text in place, and each round searches it afresh, because an earlier edit shifts the
 * offsets found before it.
 */
#include "support/XmlValueMutation.h"

#include <utility>
#include <vector>

void MutateXmlValues(std::string& text, std::mt19937& random, std::string_view item,
                     std::span<const std::string> numbers) {
  const std::string open = "<" + std::string(item) + ">";
  const std::string close = "</" + std::string(item) + ">";
  const int edits = 1 + static_cast<int>(random() % 6);
  for (int e = 0; e < edits; ++e) {
    std::vector<std::pair<std::size_t, std::size_t>> values;
    for (std::size_t tag = text.find('>'); tag != std::string::npos; tag = text.find('>', tag + 1)) {
      const std::size_t next = text.find('<', tag + 1);
      if (next == std::string::npos) break;
      // A value is a nonempty run of digits and minus signs that fills the gap between two tags:
      // 12 counts, 1.5 does not.
      if (next > tag + 1 && text.find_first_not_of("-0123456789", tag + 1) == next) values.emplace_back(tag + 1, next);
    }
    // The modulo needs a nonempty text.
    const std::size_t begin = text.find(open, random() % text.size());
    const std::size_t end = begin == std::string::npos ? begin : text.find(close, begin);
    // About one round in four takes a whole element; if none follows the random point, the round
    // changes a number instead.
    if (random() % 4 == 0 && end != std::string::npos) {
      const std::string block = text.substr(begin, end + close.size() - begin);
      if (random() % 2)
        text.insert(begin, block);
      else
        text.erase(begin, block.size());
    } else if (!values.empty()) {
      const auto [start, stop] = values[random() % values.size()];
      text.replace(start, stop - start, numbers[random() % numbers.size()]);
    }
  }
}
