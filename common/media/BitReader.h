#pragma once
// Reads the bits of an unescaped NAL unit, most significant first, with the
// Exp-Golomb codes of H.264 and HEVC. Reading past the end yields zeros and
// marks the reader exhausted, so a parser over a cut or crafted unit stops
// at the end instead of reading beyond it.

#include <cstdint>
#include <span>

class BitReader {
 public:
  BitReader(std::span<const std::uint8_t> bytes, std::uint64_t startBit) : bytes_(bytes), position_(startBit) {}

  // count from 0 to 32.
  std::uint32_t Bits(int count);
  bool Flag() { return Bits(1) != 0; }
  void Skip(std::uint64_t count);
  // ue(v); a code with more than 30 leading zeros reads as 0.
  std::uint32_t UnsignedExpGolomb();
  // se(v).
  std::int32_t SignedExpGolomb();

  // False once a read went past the last bit.
  bool Ok() const { return !exhausted_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t position_;
  bool exhausted_ = false;
};
