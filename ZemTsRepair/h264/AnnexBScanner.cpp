/*
 * Splits a byte stream into units with two searches per unit: one for the start code at or after
 * position_, one for the next start code, which marks the end. position_ then rests on the zeros
 * before that next start code, so the following call finds it again.
 */
#include "ZemTsRepair/h264/AnnexBScanner.h"

#include <cstring>

namespace UMC {

std::size_t AnnexBScanner::SkipStartCode(std::size_t from, std::size_t& zerosStart) const {
  // memchr finds the rare 0x01 bytes; only the zeros from `from` on count.
  const std::uint8_t* bytes = stream_.data();
  // Starting two bytes after from keeps both look-back reads at or after from.
  for (std::size_t i = from + 2; i < stream_.size(); ++i) {
    const void* one = std::memchr(bytes + i, 1, stream_.size() - i);
    if (one == nullptr) break;
    i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(one) - bytes);
    if (bytes[i - 1] != 0 || bytes[i - 2] != 0) continue;
    zerosStart = i - 2;
    while (zerosStart > from && bytes[zerosStart - 1] == 0) --zerosStart;
    return i + 1;
  }
  zerosStart = stream_.size();
  return stream_.size();
}

bool AnnexBScanner::Next(std::span<const std::uint8_t>& unit) {
  std::size_t zerosStart = 0;
  const std::size_t start = SkipStartCode(position_, zerosStart);
  // A start code at the very end still counts: start equals the size but zerosStart is smaller, so
  // an empty unit is returned.
  if (start >= stream_.size() && zerosStart >= stream_.size()) {
    position_ = stream_.size();
    return false;
  }
  std::size_t end = 0;
  // In 00 00 01 67 42 00 00 00 01 68, start is 3 and end is 5, so the unit is 67 42 without the
  // three zeros.
  SkipStartCode(start, end);
  unit = stream_.subspan(start, end - start);
  position_ = end;
  return true;
}

}  // namespace UMC
