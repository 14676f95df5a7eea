#pragma once
// Reads the bits of one NAL unit stored as 32-bit words (four stream bytes
// a word, the first byte most significant), most significant bit first,
// with the Exp-Golomb codes of H.264. Every read is checked against the
// unit's length: reading past it throws h264_exception, so a cut or crafted
// unit can never make the reader leave its words.

#include <cstddef>
#include <cstdint>

namespace UMC {

class H264BaseBitstream {
 public:
  H264BaseBitstream() = default;
  H264BaseBitstream(const std::uint32_t* words, std::uint64_t bitLength) { Reset(words, bitLength); }

  void Reset(const std::uint32_t* words, std::uint64_t bitLength);

  // count from 0 to 32.
  std::uint32_t GetBits(std::uint32_t count);
  std::uint32_t Get1Bit() { return GetBits(1); }
  void SkipBits(std::uint64_t count);
  // ue(v); a code longer than 32 bits cannot be read and throws.
  std::uint32_t GetVLCElementU();
  // se(v).
  std::int32_t GetVLCElementS();
  void AlignPointerRight();

  std::uint64_t BitPosition() const { return position_; }
  void SetBitPosition(std::uint64_t position);
  std::uint64_t BitsLeft() const { return bitLength_ - position_; }
  bool IsByteAligned() const { return position_ % 8 == 0; }
  // True while bits other than the trailing stop bit and its zeros follow.
  bool MoreRbspData() const;

 private:
  std::uint32_t BitAt(std::uint64_t position) const;
  void Require(std::uint64_t count) const;

  const std::uint32_t* words_ = nullptr;
  std::uint64_t bitLength_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t stopBit_ = 0;  // position of the rbsp stop bit, bitLength_ when none
};

}  // namespace UMC
