#pragma once
// Writes values into a byte range bit by bit, most significant bit first,
// as MPEG headers lay them out. A value that does not fit before the end of
// the range is not written at all, and the writer says so; nothing is ever
// written past the range.

#include <cstdint>
#include <span>

#include "common/media/UmcStatus.h"

namespace UMC {

class BitWriter {
 public:
  explicit BitWriter(std::span<std::uint8_t> bytes) : bytes_(bytes) {}

  // The low count bits of value (count 0 to 32); UMC_ERR_NOT_ENOUGH_BUFFER
  // when they do not fit.
  Status PutBits(std::uint32_t value, int count);
  // Moves on by count bits, leaving them as they are.
  Status SkipBits(std::uint64_t count);

  std::uint64_t BitPosition() const { return position_; }
  // Bytes touched so far, a partly written last byte included.
  std::uint64_t BytesUsed() const { return (position_ + 7) / 8; }

 private:
  bool Fits(std::uint64_t count) const { return count <= bytes_.size() * 8 - position_; }

  std::span<std::uint8_t> bytes_;
  std::uint64_t position_ = 0;
};

}  // namespace UMC
