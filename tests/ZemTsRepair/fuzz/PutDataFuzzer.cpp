// libFuzzer harness: any bytes as a run of puts into a fresh repair context.
// The first byte picks the options and how the rest is cut into puts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZemTsRepair/repair/TsRepairContext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  tagZemTsRepairParam param{};
  param.options = control & 1u;
  // A small gathering limit, so that its edge is reached too.
  TsRepairContext context(param, {.initialGathering = 64, .gatheringLimit = 4096});
  const std::size_t packetSize = (control & 2u) != 0 ? 192 : 188;
  const std::size_t packetsPerPut = 1 + (control >> 2);
  std::size_t offset = 1;
  while (offset < size) {
    const std::size_t length = std::min(packetSize * packetsPerPut, size - offset);
    // Each put gets a buffer of exactly its length.
    std::vector<std::uint8_t> buffer(data + offset, data + offset + length);
    try {
      context.Repair(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    } catch (...) {
      // Invalid H.264 ends a put with an exception; the context goes on.
    }
    offset += length;
  }
  return 0;
}
