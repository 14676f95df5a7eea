#pragma once
// The CRC-32 of MPEG-2 system tables (polynomial 0x04C11DB7, initial value
// 0xFFFFFFFF, no reflection, no final inversion): a section followed by its
// CRC gives 0.

#include <cstddef>
#include <cstdint>

namespace platform {

std::uint32_t Crc32Mpeg2(const std::uint8_t* bytes, std::size_t length);

}  // namespace platform
