/*
 * Keeps one table packet ready in packet_ and sends it as often as asked. A derived writer calls
 * StartPacket, fills in its section from byte 5 and calls EndSection; after that only the counter
 * in byte 3 changes. That byte lies outside the CRC, so the checksum stays valid across repeats.
 */
#include "ZemMuxer/mpeg2ts/MPEG2TableWriter.h"

#include <cstring>

#include "platform/ipp/Crc32Mpeg2.h"

namespace UMC {

std::array<std::uint8_t, kTtsPrefixSize> TimeStampPrefix(double seconds, bool zeroStamp) {
  std::array<std::uint8_t, kTtsPrefixSize> prefix{};
  if (zeroStamp) return prefix;
  // The 32 bits wrap about every 159 seconds. One second gives 01 9B FC C0.
  const auto ticks = static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds * 27000000.0) & 0xFFFFFFFFu);
  prefix[0] = static_cast<std::uint8_t>(ticks >> 24);
  prefix[1] = static_cast<std::uint8_t>(ticks >> 16);
  prefix[2] = static_cast<std::uint8_t>(ticks >> 8);
  prefix[3] = static_cast<std::uint8_t>(ticks);
  return prefix;
}

Status MPEG2TableWriter::Close() {
  packet_.fill(0xFF);
  // StartPacket writes counter 0 into the header, so this must be 0 as well before a table is
  // built anew.
  continuity_ = 0;
  return MPEG2ChunkWriter::Close();
}

void MPEG2TableWriter::StartPacket(std::uint16_t pid) {
  packet_.fill(0xFF);
  packet_[0] = 0x47;
  packet_[1] = static_cast<std::uint8_t>(0x40 | ((pid >> 8) & 0x1F));
  packet_[2] = static_cast<std::uint8_t>(pid);
  packet_[3] = 0x10;  // payload only, counter 0
  packet_[4] = 0;     // pointer_field
}

void MPEG2TableWriter::EndSection(std::uint32_t end) {
  // The CRC covers the bytes from 5 up to end and is stored right behind them, so end may be at
  // most 184.
  const std::uint32_t crc = platform::Crc32Mpeg2(packet_.data() + 5, end - 5);
  packet_[end] = static_cast<std::uint8_t>(crc >> 24);
  packet_[end + 1] = static_cast<std::uint8_t>(crc >> 16);
  packet_[end + 2] = static_cast<std::uint8_t>(crc >> 8);
  packet_[end + 3] = static_cast<std::uint8_t>(crc);
}

Status MPEG2TableWriter::WriteChunk() { return WritePacket(nullptr); }

Status MPEG2TableWriter::WritePacket(const std::uint8_t* prefix) {
  if (dataWriter_ == nullptr) return UMC_ERR_NOT_INITIALIZED;
  // Prefix and packet in one write, so a failure never leaves half a pair.
  std::array<std::uint8_t, kTtsPrefixSize + kTsPacketSize> bytes{};
  std::uint32_t size = 0;
  if (prefix != nullptr) {
    std::memcpy(bytes.data(), prefix, kTtsPrefixSize);
    size = kTtsPrefixSize;
  }
  std::memcpy(bytes.data() + size, packet_.data(), kTsPacketSize);
  const Status status = PutBytes(bytes.data(), size + kTsPacketSize);
  if (status != UMC_OK) return status;
  // Byte 3 is prepared for the next insertion only after a successful write; a failed one is
  // repeated with the same counter.
  continuity_ = static_cast<std::uint8_t>((continuity_ + 1) & 0x0F);
  packet_[3] = static_cast<std::uint8_t>((packet_[3] & 0xF0) | continuity_);
  return UMC_OK;
}

}  // namespace UMC
