/*
 * Takes a transport stream apart again so that tests can look at packets and PES units.
 * ReadTestPackets decodes each packet's header, adaptation field and payload; ReadTestPes joins
 * the payloads of one PID at the unit start flags and then reads the PES headers.
 */
#include "TsTestReader.h"

std::vector<TestTsPacket> ReadTestPackets(const std::vector<std::uint8_t>& stream, std::size_t packetSize) {
  std::vector<TestTsPacket> packets;
  for (std::size_t offset = 0; offset + packetSize <= stream.size(); offset += packetSize) {
    // Skips the 4-byte prefix of 192-byte packets; with 188 nothing is skipped.
    const std::uint8_t* p = stream.data() + offset + (packetSize - 188);
    TestTsPacket packet;
    packet.pid = static_cast<std::uint16_t>(((p[1] & 0x1F) << 8) | p[2]);
    packet.unitStart = (p[1] & 0x40) != 0;
    packet.hasField = (p[3] & 0x20) != 0;
    std::size_t start = 4;
    if (packet.hasField) {
      const std::size_t length = p[4];
      if (length > 0) packet.fieldFlags = p[5];
      // The flags byte and six PCR bytes need a length of 7; only the 33-bit base is kept.
      if ((packet.fieldFlags & 0x10) != 0 && length >= 7) {
        packet.pcrBase = (std::int64_t{p[6]} << 25) | (std::int64_t{p[7]} << 17) | (std::int64_t{p[8]} << 9) |
                         (std::int64_t{p[9]} << 1) | (p[10] >> 7);
      }
      start = 5 + length;
    }
    // A field length of 183 puts start at 188, which leaves no payload.
    if ((p[3] & 0x10) != 0 && start < 188) packet.payload.assign(p + start, p + 188);
    packets.push_back(std::move(packet));
  }
  return packets;
}

std::vector<TestPesRead> ReadTestPes(const std::vector<std::uint8_t>& stream, std::size_t packetSize,
                                     std::uint16_t pid) {
  std::vector<std::vector<std::uint8_t>> raw;
  for (const TestTsPacket& packet : ReadTestPackets(stream, packetSize)) {
    if (packet.pid != pid) continue;
    if (packet.unitStart) raw.emplace_back();
    // Payload ahead of the PID's first unit start is dropped.
    if (!raw.empty()) raw.back().insert(raw.back().end(), packet.payload.begin(), packet.payload.end());
  }
  std::vector<TestPesRead> pes;
  for (const std::vector<std::uint8_t>& bytes : raw) {
    TestPesRead read;
    // 14 bytes are the 9 fixed ones plus the 5-byte PTS. The masks remove the marker bits, so 21
    // 00 05 BF 21 gives 90000.
    if (bytes.size() >= 14 && (bytes[7] & 0x80) != 0) {
      read.pts = (std::int64_t{bytes[9] & 0x0E} << 29) | (std::int64_t{bytes[10]} << 22) |
                 (std::int64_t{bytes[11] & 0xFE} << 14) | (std::int64_t{bytes[12]} << 7) | (bytes[13] >> 1);
    }
    if (bytes.size() >= 9) {
      read.declaredLength = static_cast<std::uint32_t>((bytes[4] << 8) | bytes[5]);
      const std::size_t header = 9u + bytes[8];
      // Data stays empty when the stated header length runs past the gathered bytes; the unit is
      // still listed.
      if (header <= bytes.size()) read.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(header), bytes.end());
    }
    pes.push_back(std::move(read));
  }
  return pes;
}
