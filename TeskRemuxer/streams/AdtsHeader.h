#pragma once
// The 7-byte ADTS header (AAC LC, no CRC, one raw data block) put in front
// of an AAC frame that the source stored without one.

#include <array>
#include <cstdint>
#include <optional>

using AdtsHeader = std::array<std::uint8_t, 7>;

// True when the bytes begin with the ADTS sync word.
bool StartsWithAdtsSync(const std::uint8_t* data, std::uint32_t length);

// Empty when the frame cannot be described: a rate ADTS has no index for,
// a channel count outside 1 to 7 or a frame that with its header exceeds
// the 13-bit length field.
std::optional<AdtsHeader> MakeAdtsHeader(std::uint32_t samplingRate, std::uint32_t channels, std::uint32_t frameLength);
