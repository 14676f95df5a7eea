#include "ByteMutation.h"

Bytes MutateWithTokens(Bytes bytes, std::mt19937& random, std::span<const Bytes> tokens) {
  const int edits = 1 + static_cast<int>(random() % 6);
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = bytes.empty() ? 0 : random() % bytes.size();
    switch (random() % 6) {
      case 0:
        if (!bytes.empty()) bytes[at] = static_cast<std::uint8_t>(bytes[at] ^ (1u << (random() % 8)));
        break;
      case 1:
        if (!bytes.empty()) bytes[at] = static_cast<std::uint8_t>(random());
        break;
      case 2: {
        const Bytes& token = tokens[random() % tokens.size()];
        for (std::size_t i = 0; i < token.size() && at + i < bytes.size(); ++i) bytes[at + i] = token[i];
        break;
      }
      case 3:
        bytes.resize(at);
        break;
      case 4:
        if (!bytes.empty()) bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      default:
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random()));
        break;
    }
  }
  // A buffer of exactly the file's size, so that a read past its end is a
  // read past the allocation.
  return Bytes(bytes.begin(), bytes.end());
}
