#pragma once
// Base64 with the standard alphabet and padding, the stand-in for the
// CryptoAPI string conversions.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::crypto {

// One line, no line breaks.
std::string Base64Encode(std::span<const std::uint8_t> bytes);
// Lines of 64 characters joined by CR LF, without a break after the last,
// as stores written on Windows keep their Base64 texts.
std::string Base64EncodeLines(std::span<const std::uint8_t> bytes);

// Skips carriage returns, line feeds, blanks and tabs anywhere in the text.
// Gives nothing for any other character outside the alphabet, a wrong length
// or misplaced padding.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

}  // namespace platform::crypto
