#pragma once
// Builds H.264 NAL units bit by bit for the parser tests: fixed-width
// fields, Exp-Golomb codes, the trailing bits, and the emulation-prevention
// bytes a real encoder inserts.

#include <cstdint>
#include <vector>

class NalWriter {
 public:
  NalWriter& Bits(std::uint64_t value, int count);
  NalWriter& Flag(bool value) { return Bits(value ? 1 : 0, 1); }
  NalWriter& Ue(std::uint32_t value);
  NalWriter& Se(std::int32_t value);
  // The rbsp stop bit and zeros to the byte's end.
  NalWriter& Trailing();
  NalWriter& AlignZero();

  const std::vector<std::uint8_t>& Rbsp() const { return bytes_; }
  // 00 00 00 01, the header byte, then the escaped payload.
  std::vector<std::uint8_t> Unit(std::uint8_t header) const;

 private:
  std::vector<std::uint8_t> bytes_;
  int bitsInLast_ = 8;
};

// Appends b to a.
void Append(std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);
