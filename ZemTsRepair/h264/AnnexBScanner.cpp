#include "ZemTsRepair/h264/AnnexBScanner.h"

namespace UMC {

std::size_t AnnexBScanner::SkipStartCode(std::size_t from, std::size_t& zerosStart) const {
  std::size_t zeros = 0;
  for (std::size_t i = from; i < stream_.size(); ++i) {
    const std::uint8_t byte = stream_[i];
    if (byte == 1 && zeros >= 2) {
      zerosStart = i - zeros;
      return i + 1;
    }
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  zerosStart = stream_.size();
  return stream_.size();
}

bool AnnexBScanner::Next(std::span<const std::uint8_t>& unit) {
  std::size_t zerosStart = 0;
  const std::size_t start = SkipStartCode(position_, zerosStart);
  if (start >= stream_.size() && zerosStart >= stream_.size()) {
    position_ = stream_.size();
    return false;
  }
  std::size_t end = 0;
  SkipStartCode(start, end);
  unit = stream_.subspan(start, end - start);
  position_ = end;
  return true;
}

}  // namespace UMC
