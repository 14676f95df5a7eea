/*
 * Collects bytes behind a fill mark and leaves the contents unchanged when an append is refused.
 */
#include "ZemTsRepair/repair/PesGathering.h"

#include <algorithm>
#include <cstring>

PesGathering::PesGathering(std::size_t initialSize, std::size_t limit) : buffer_(initialSize), limit_(limit) {}

bool PesGathering::Append(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return true;
  const std::size_t needed = size_ + bytes.size();
  if (needed > buffer_.size()) {
    // Starting at 1 or more lets doubling work from empty; 100 bytes needing 350 become 200, then
    // 400.
    std::size_t grown = std::max<std::size_t>(buffer_.size(), 1);
    while (grown < needed && grown < limit_) grown = std::min(grown * 2, limit_);
    if (grown < needed) return false;
    buffer_.resize(grown);
  }
  std::memcpy(buffer_.data() + size_, bytes.data(), bytes.size());
  size_ = needed;
  return true;
}
