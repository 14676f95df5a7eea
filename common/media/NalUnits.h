#pragma once
// The NAL units of an H.264 or HEVC Annex-B byte stream, and a unit with its
// emulation-prevention bytes removed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct NalUnitSpan {
  std::size_t start = 0;   // the unit's first byte, after the start code
  std::size_t length = 0;  // 0 for a start code with nothing after it
  std::size_t next = 0;    // where the next scan starts
};

// The next unit at or after offset from; false when no start code is left.
[[nodiscard]] bool FindNextNalUnit(std::span<const std::uint8_t> stream, std::size_t from, NalUnitSpan& unit);

// The unit's payload bytes: each 0x03 that follows two zero bytes is dropped,
// and a sequence that no unit may hold (two zeros and a byte below 3, or
// a 0x03 that is the last byte or is followed by a byte above 3) ends it.
std::vector<std::uint8_t> UnescapeNalUnit(std::span<const std::uint8_t> unit);
