#include "ZemTsRepair/h264/Swapper.h"

namespace UMC {

std::uint64_t Swapper2::SwapMemory(std::vector<std::uint32_t>& words, std::span<const std::uint8_t> unit) {
  // The output is never longer than the unit, plus the word padding and the
  // 8 zero bytes after it.
  words.assign(unit.size() / 4 + 4, 0);
  std::uint64_t count = 0;
  std::uint32_t zeros = 0;
  for (std::size_t i = 0; i < unit.size(); ++i) {
    const std::uint8_t byte = unit[i];
    if (byte == 0x03 && zeros >= 2 && i >= 2) {
      zeros = 0;
      continue;
    }
    zeros = byte == 0 ? zeros + 1 : 0;
    words[count / 4] |= static_cast<std::uint32_t>(byte) << (8 * (3 - count % 4));
    ++count;
  }
  return count;
}

}  // namespace UMC
