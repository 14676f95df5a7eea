#pragma once
// Takes the emulation-prevention bytes out of a NAL unit and stores the
// rest as 32-bit words for the bit reader.

#include <cstdint>
#include <span>
#include <vector>

namespace UMC {

class SwapperBase {
 public:
  virtual ~SwapperBase() = default;
  // Fills words with the unit's bytes, emulation prevention removed, padded
  // with zeros to whole words and 8 more zero bytes; returns the byte count.
  virtual std::uint64_t SwapMemory(std::vector<std::uint32_t>& words, std::span<const std::uint8_t> unit) = 0;
};

// Every 0x03 that follows two or more zero bytes is dropped, except within
// the unit's first two bytes.
class Swapper2 final : public SwapperBase {
 public:
  std::uint64_t SwapMemory(std::vector<std::uint32_t>& words, std::span<const std::uint8_t> unit) override;
};

}  // namespace UMC
