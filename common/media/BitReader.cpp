#include "common/media/BitReader.h"

#include <algorithm>

namespace {

constexpr int kLongestExpGolombPrefix = 30;

}  // namespace

std::uint32_t BitReader::Bits(int count) {
  std::uint32_t value = 0;
  const std::uint64_t total = std::uint64_t{bytes_.size()} * 8;
  for (int i = 0; i < count; ++i) {
    std::uint32_t bit = 0;
    if (position_ < total) {
      bit = (bytes_[static_cast<std::size_t>(position_ / 8)] >> (7 - position_ % 8)) & 1u;
      ++position_;
    } else {
      exhausted_ = true;
    }
    value = value << 1 | bit;
  }
  return value;
}

void BitReader::Skip(std::uint64_t count) {
  const std::uint64_t total = std::uint64_t{bytes_.size()} * 8;
  if (count > total - std::min(position_, total)) {
    position_ = total;
    exhausted_ = true;
    return;
  }
  position_ += count;
}

std::uint32_t BitReader::UnsignedExpGolomb() {
  int zeros = 0;
  while (Ok() && Bits(1) == 0) {
    if (++zeros > kLongestExpGolombPrefix) return 0;
  }
  if (!Ok()) return 0;
  return ((1u << zeros) - 1) + Bits(zeros);
}

std::int32_t BitReader::SignedExpGolomb() {
  const std::uint32_t k = UnsignedExpGolomb();
  const auto half = static_cast<std::int32_t>((k + 1) / 2);
  return k % 2 == 1 ? half : -half;
}
