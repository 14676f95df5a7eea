/*
 * Reads bit fields and Exp-Golomb codes from big-endian words, with position_ as the only moving
 * state. Reads and skips go through Require, and SetBitPosition makes its own check, so position_
 * never exceeds bitLength_. Reset must come before reading, and it also finds the stop bit that
 * MoreRbspData compares with.
 */
#include "ZemTsRepair/h264/H264BaseBitstream.h"

#include "ZemTsRepair/h264/H264Exception.h"

namespace UMC {

void H264BaseBitstream::Reset(const std::uint32_t* words, std::uint64_t bitLength) {
  words_ = words;
  bitLength_ = bitLength;
  position_ = 0;
  stopBit_ = bitLength;
  // Searches backwards for the last 1 bit, which is the stop bit. If the last byte is 0x80, it
  // lies at bitLength - 8.
  for (std::uint64_t bit = bitLength; bit > 0; --bit) {
    if (BitAt(bit - 1) != 0) {
      stopBit_ = bit - 1;
      break;
    }
  }
}

std::uint32_t H264BaseBitstream::BitAt(std::uint64_t position) const {
  return (words_[position / 32] >> (31 - position % 32)) & 1u;
}

void H264BaseBitstream::Require(std::uint64_t count) const {
  // position_ is never above bitLength_, so the subtraction cannot wrap, as adding a large count
  // to position_ could.
  if (count > bitLength_ - position_) throw h264_exception(UMC_ERR_INVALID_STREAM);
}

std::uint32_t H264BaseBitstream::GetBits(std::uint32_t count) {
  // Without this return, a count of 0 would shift a 64-bit value by 64 below, which is undefined.
  if (count == 0) return 0;
  Require(count);
  const std::uint64_t word = position_ / 32;
  const std::uint32_t offset = static_cast<std::uint32_t>(position_ % 32);
  // Two words at most; the second is read only when the bits reach into it,
  // which Require has proven to lie inside the unit.
  std::uint64_t pair = static_cast<std::uint64_t>(words_[word]) << 32;
  if (offset + count > 32) pair |= words_[word + 1];
  position_ += count;
  // With offset 28 and count 8, the left shift drops the 28 used bits and the right shift by 56
  // leaves 4 bits from each word.
  return static_cast<std::uint32_t>((pair << offset) >> (64 - count));
}

void H264BaseBitstream::SkipBits(std::uint64_t count) {
  Require(count);
  position_ += count;
}

// Counts the leading zeros, then reads as many bits after the 1. For 00101, zeros is 2 and the
// result is 4 - 1 + 1 = 4. With at most 31 zeros the largest result is 4294967294, so a caller may
// add 1 without wrapping.
std::uint32_t H264BaseBitstream::GetVLCElementU() {
  std::uint32_t zeros = 0;
  while (GetBits(1) == 0) {
    if (++zeros > 31) throw h264_exception(UMC_ERR_INVALID_STREAM);
  }
  if (zeros == 0) return 0;
  return static_cast<std::uint32_t>((std::uint64_t{1} << zeros) - 1 + GetBits(zeros));
}

// Odd codes are positive and even ones negative or zero: 3 gives 2 and 4 gives -2.
std::int32_t H264BaseBitstream::GetVLCElementS() {
  const std::uint32_t code = GetVLCElementU();
  const auto magnitude = static_cast<std::int64_t>((static_cast<std::uint64_t>(code) + 1) / 2);
  return static_cast<std::int32_t>((code & 1u) != 0 ? magnitude : -magnitude);
}

void H264BaseBitstream::AlignPointerRight() {
  // Position 13 skips 3 bits to reach 16; an aligned position skips none.
  const std::uint64_t rest = (8 - position_ % 8) % 8;
  SkipBits(rest);
}

void H264BaseBitstream::SetBitPosition(std::uint64_t position) {
  if (position > bitLength_) throw h264_exception(UMC_ERR_INVALID_STREAM);
  position_ = position;
}

bool H264BaseBitstream::MoreRbspData() const { return position_ < stopBit_; }

}  // namespace UMC
