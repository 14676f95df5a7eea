/*
 * Sets or clears single bits at a running bit position, which moves on only when the whole request
 * fits, so a refused call changes nothing.
 */
#include "ZemMuxer/utilities/BitWriter.h"

namespace UMC {

Status BitWriter::PutBits(std::uint32_t value, int count) {
  if (count < 0 || count > 32) return UMC_ERR_INVALID_PARAMS;
  if (!Fits(static_cast<std::uint64_t>(count))) return UMC_ERR_NOT_ENOUGH_BUFFER;
  for (int bit = count - 1; bit >= 0; --bit) {
    // Position 10 selects byte 1 and mask 0x20.
    const auto mask = static_cast<std::uint8_t>(0x80u >> (position_ % 8));
    std::uint8_t& byte = bytes_[position_ / 8];
    byte = ((value >> bit) & 1) != 0 ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
    ++position_;
  }
  return UMC_OK;
}

Status BitWriter::SkipBits(std::uint64_t count) {
  if (!Fits(count)) return UMC_ERR_NOT_ENOUGH_BUFFER;
  position_ += count;
  return UMC_OK;
}

}  // namespace UMC
