#include "common/media/NalUnits.h"

#include "platform/codecsdk/formats/StartCode.h"

namespace {

constexpr std::uint8_t kEmulationPrevention = 0x03;

}  // namespace

using platform::codecsdk::FindStartCode;

bool FindNextNalUnit(std::span<const std::uint8_t> stream, std::size_t from, NalUnitSpan& unit) {
  const std::size_t code = FindStartCode(stream, from);
  if (code == stream.size()) return false;
  const std::size_t start = code + 3;
  // The unit runs to the zero bytes that lead the next start code, or to
  // the end.
  std::size_t end = FindStartCode(stream, start);
  if (end < stream.size()) {
    while (end > start && stream[end - 1] == 0) --end;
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
      if (i + 1 == unit.size() || unit[i + 1] > kEmulationPrevention) break;
      zeros = 0;
      continue;
    }
    payload.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  return payload;
}
