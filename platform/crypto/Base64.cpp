/*
 * Converts between bytes and Base64 text by way of 24-bit groups: three bytes fill a group, which
 * is read as four 6-bit alphabet indexes, and decoding reverses this through a table built at
 * compile time. The line-breaking encoder cuts up the output of the plain one.
 */
#include "platform/crypto/Base64.h"

#include <array>

namespace platform::crypto {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kNotInAlphabet = -1;

// Inverts the alphabet: 'A' maps to 0 and '/' to 63, while other bytes, '=' among them, keep the
// -1 mark.
constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = kNotInAlphabet;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr auto kDecodeTable = MakeDecodeTable();

bool IsSkipped(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The bytes 4D 61 6E form 0x4D616E, whose indexes 19, 22, 5 and 46 give "TWFu".
    const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += kAlphabet[(group >> 6) & 63];
    out += kAlphabet[group & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Absent bytes count as zero bits: a lone 4D gives indexes 19 and 16, hence "TQ==".
    const std::uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Base64EncodeLines(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kLine = 64;
  const std::string text = Base64Encode(bytes);
  std::string out;
  for (std::size_t start = 0; start < text.size(); start += kLine) {
    if (start > 0) out += "\r\n";
    out.append(text, start, kLine);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
  std::string symbols;
  symbols.reserve(text.size());
  for (char c : text) {
    if (!IsSkipped(c)) symbols += c;
  }
  if (symbols.size() % 4 != 0) return std::nullopt;

  std::vector<std::uint8_t> out;
  out.reserve(symbols.size() / 4 * 3);
  for (std::size_t i = 0; i < symbols.size(); i += 4) {
    const bool last = i + 4 == symbols.size();
    // Looks at the last two places; an '=' in the first two fails the table lookup below.
    const std::size_t padding = (symbols[i + 3] == '=') + (symbols[i + 2] == '=');
    if (padding > 0 && !last) return std::nullopt;
    if (symbols[i + 2] == '=' && symbols[i + 3] != '=') return std::nullopt;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4 - padding; ++k) {
      const std::int8_t value = kDecodeTable[static_cast<unsigned char>(symbols[i + k])];
      if (value == kNotInAlphabet) return std::nullopt;
      // Places the symbols at shifts 18, 12, 6 and 0; for "TQ==" two symbols rebuild 0x4D0000, and
      // one byte is taken from it.
      group |= static_cast<std::uint32_t>(value) << (18 - 6 * k);
    }
    out.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(group));
  }
  return out;
}

}  // namespace platform::crypto
