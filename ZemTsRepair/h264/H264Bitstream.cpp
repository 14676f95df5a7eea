/*
 * Copies one unit into words_ and restarts the inherited reader on that copy, even for an empty
 * unit, so that no bits of the previous unit stay readable.
 */
#include "ZemTsRepair/h264/H264Bitstream.h"

namespace UMC {

std::int32_t H264Bitstream::Load(std::span<const std::uint8_t> unit) {
  const std::uint64_t bytes = swapper_.SwapMemory(words_, unit);
  Reset(words_.data(), bytes * 8);
  if (bytes == 0) return -1;
  const auto type = static_cast<std::int32_t>(GetBits(8) & 0x1F);
  return type;
}

}  // namespace UMC
