/*
 * Shortens a ratio by its greatest common divisor: for 1920:1080 the loop ends at 120, leaving
 * 16:9.
 */
#include "ZemMuxer/framework/StreamInfo.h"

namespace UMC {

void ReduceRatio(std::uint32_t& horizontal, std::uint32_t& vertical) {
  std::uint32_t a = horizontal;
  std::uint32_t b = vertical;
  while (b != 0) {
    const std::uint32_t remainder = a % b;
    a = b;
    b = remainder;
  }
  if (a == 0 || a == 1) return;
  horizontal /= a;
  vertical /= a;
}

}  // namespace UMC
