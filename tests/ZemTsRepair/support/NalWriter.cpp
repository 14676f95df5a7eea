/*
 * Collects bits, most significant first, in a byte buffer that the other writers fill through
 * Bits. Escaping happens only in Unit, so Rbsp gives the raw bytes.
 */
#include "NalWriter.h"

NalWriter& NalWriter::Bits(std::uint64_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    // 8 means no free bit, which also holds for the empty buffer.
    if (bitsInLast_ == 8) {
      bytes_.push_back(0);
      bitsInLast_ = 0;
    }
    if (((value >> i) & 1u) != 0) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80 >> bitsInLast_));
    ++bitsInLast_;
  }
  return *this;
}

// Writes value + 1 behind as many zeros as it has bits after its first: 3 gives 00100. 64 bits
// keep the largest value from wrapping.
NalWriter& NalWriter::Ue(std::uint32_t value) {
  const std::uint64_t code = std::uint64_t{value} + 1;
  int length = 0;
  while ((code >> length) > 1) ++length;
  Bits(0, length);
  return Bits(code, length + 1);
}

NalWriter& NalWriter::Se(std::int32_t value) {
  const std::int64_t v = value;
  // Maps 1, -1, 2, -2 to 1, 2, 3, 4.
  return Ue(static_cast<std::uint32_t>(v > 0 ? 2 * v - 1 : -2 * v));
}

NalWriter& NalWriter::Trailing() {
  Bits(1, 1);
  return AlignZero();
}

NalWriter& NalWriter::AlignZero() {
  if (bitsInLast_ != 8) Bits(0, 8 - bitsInLast_);
  return *this;
}

std::vector<std::uint8_t> NalWriter::Unit(std::uint8_t header) const {
  std::vector<std::uint8_t> unit = {0, 0, 0, 1, header};
  int zeros = 0;
  for (std::uint8_t byte : bytes_) {
    // 00 00 01 becomes 00 00 03 01, so the payload cannot imitate a start code.
    if (zeros >= 2 && byte <= 3) {
      unit.push_back(3);
      zeros = 0;
    }
    unit.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  return unit;
}

void Append(std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) { a.insert(a.end(), b.begin(), b.end()); }
