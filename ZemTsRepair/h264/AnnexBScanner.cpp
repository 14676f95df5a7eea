/*
 * Cuts a byte stream into NAL units, one for each call of Next, moving position_ forward. The
 * start codes come from a search or from a list made beforehand.
 */
#include "ZemTsRepair/h264/AnnexBScanner.h"

#include <algorithm>

#include "ZemTsRepair/h264/StartCodeSearch.h"

namespace UMC {

std::size_t AnnexBScanner::SkipStartCode(std::size_t from, std::size_t& zerosStart) const {
  // Only the zeros from `from` on count.
  const std::uint8_t* bytes = stream_.data();
  const std::size_t prefix = FindPrefix(from);
  if (prefix == stream_.size()) {
    zerosStart = stream_.size();
    return stream_.size();
  }
  zerosStart = prefix;
  while (zerosStart > from && bytes[zerosStart - 1] == 0) --zerosStart;
  return prefix + 3;
}

std::size_t AnnexBScanner::FindPrefix(std::size_t from) const {
  if (!indexed_) return FindStartCodePrefix(stream_.data(), from, stream_.size());
  // The binary search relies on the offsets being in ascending order.
  const auto found = std::lower_bound(startCodes_.begin(), startCodes_.end(), from);
  return found == startCodes_.end() ? stream_.size() : *found;
}

bool AnnexBScanner::Next(std::span<const std::uint8_t>& unit) {
  std::size_t zerosStart = 0;
  const std::size_t start = SkipStartCode(position_, zerosStart);
  if (start >= stream_.size() && zerosStart >= stream_.size()) {
    position_ = stream_.size();
    return false;
  }
  std::size_t end = 0;
  // In 00 00 00 01 67 42 00 00 01 68 the first unit starts at 4 and ends at 6, and the next call
  // resumes at 6.
  SkipStartCode(start, end);
  unit = stream_.subspan(start, end - start);
  position_ = end;
  return true;
}

}  // namespace UMC
