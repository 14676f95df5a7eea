/*
 * Finds NAL units between start codes and strips the emulation prevention bytes from a unit. A
 * found unit is given as start, length and end, and that end can serve as from for the next
 * search.
 */
#include "common/NalUnits.h"

namespace {

constexpr std::uint8_t kEmulationPrevention = 0x03;

// The zero bytes from at on.
std::size_t ZeroRun(std::span<const std::uint8_t> stream, std::size_t at) {
  std::size_t run = 0;
  while (at + run < stream.size() && stream[at + run] == 0) ++run;
  return run;
}

}  // namespace

bool FindNextNalUnit(std::span<const std::uint8_t> stream, std::size_t from, NalUnitSpan& unit) {
  std::size_t start = 0;
  bool found = false;
  for (std::size_t i = from; i < stream.size() && !found;) {
    const std::size_t zeros = ZeroRun(stream, i);
    i += zeros;
    if (i >= stream.size()) break;
    // In 00 00 00 01 67 the run is 3 zeros, the 01 is at 3 and the unit starts at 4.
    found = zeros >= 2 && stream[i] == 0x01;
    start = ++i;
  }
  if (!found) return false;

  // The unit runs to the zero bytes of the next start code, or to the end.
  std::size_t end = stream.size();
  for (std::size_t j = start; j < stream.size();) {
    const std::size_t zeros = ZeroRun(stream, j);
    if (zeros >= 2 && j + zeros < stream.size() && stream[j + zeros] == 0x01) {
      // Ends before the whole zero run, so extra zeros ahead of a start code belong to no unit.
      end = j;
      break;
    }
    j += zeros == 0 ? 1 : zeros;
  }
  unit = {start, end - start, end};
  return true;
}

std::vector<std::uint8_t> UnescapeNalUnit(std::span<const std::uint8_t> unit) {
  std::vector<std::uint8_t> payload;
  payload.reserve(unit.size());
  int zeros = 0;
  for (std::size_t i = 0; i < unit.size(); ++i) {
    const std::uint8_t byte = unit[i];
    if (zeros >= 2 && byte < kEmulationPrevention) break;
    if (zeros >= 2 && byte == kEmulationPrevention) {
      // The 03 is dropped only before a byte up to 03: 00 00 03 01 becomes 00 00 01. Otherwise the
      // payload ends here.
      if (i + 1 == unit.size() || unit[i + 1] > kEmulationPrevention) break;
      zeros = 0;
      continue;
    }
    payload.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  return payload;
}
