/*
 * Computes the checksum a byte at a time, highest bit first, from a table built at compile time.
 * Empty input returns the initial value.
 */
#include "platform/ipp/Crc32Mpeg2.h"

#include <array>

namespace platform {

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t index = 0; index < 256; ++index) {
    std::uint32_t value = index << 24;
    // Index 1 shifts up to 0x80000000 in seven steps, and the eighth leaves 0x04C11DB7.
    for (int bit = 0; bit < 8; ++bit) value = (value & 0x80000000u) != 0 ? (value << 1) ^ 0x04C11DB7u : value << 1;
    table[index] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t Crc32Mpeg2(const std::uint8_t* bytes, std::size_t length) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t at = 0; at < length; ++at) crc = (crc << 8) ^ kTable[((crc >> 24) ^ bytes[at]) & 0xFF];
  return crc;
}

}  // namespace platform
