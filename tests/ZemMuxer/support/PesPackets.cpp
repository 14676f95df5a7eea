/*
 * Takes transport streams apart for checking: PesPacketsOf joins the payloads of one PID into PES
 * packets, and ReadLpcmPes parses one of these into its time, its 6-byte LPCM header and its
 * samples.
 */
#include "PesPackets.h"

std::vector<std::vector<std::uint8_t>> PesPacketsOf(const std::vector<std::uint8_t>& stream, std::uint16_t pid,
                                                    std::size_t packetSize) {
  std::vector<std::vector<std::uint8_t>> packets;
  // 192 - 188 leaves the 4 prefix bytes to skip; for plain 188-byte packets it is 0.
  const std::size_t prefix = packetSize - 188;
  for (std::size_t at = 0; at + packetSize <= stream.size(); at += packetSize) {
    const std::uint8_t* packet = stream.data() + at + prefix;
    if (packet[0] != 0x47 || ((packet[1] & 0x1F) << 8 | packet[2]) != pid) continue;
    const int control = (packet[3] >> 4) & 0x3;
    if ((control & 1) == 0) continue;  // adaptation field only
    std::size_t payload = 4;
    // The length byte does not count itself: a value of 7 puts the payload at 4 + 1 + 7 = 12.
    if (control == 3) payload += 1u + packet[4];
    if (payload > 188) continue;
    if ((packet[1] & 0x40) != 0) packets.emplace_back();
    // Payload before the first unit start belongs to a packet whose beginning was not seen, so it
    // is dropped.
    if (packets.empty()) continue;
    packets.back().insert(packets.back().end(), packet + payload, packet + 188);
  }
  return packets;
}

namespace {

// Joins the 33-bit time from groups of 3, 15 and 15 bits, shifting out the marker bit after each.
// The bytes 21 00 05 BF 21 give 65536 + 24448 + 16 = 90000 ticks, which is 1 second.
double ReadTime(const std::uint8_t* bytes) {
  const std::uint64_t ticks = std::uint64_t{static_cast<std::uint8_t>(bytes[0] >> 1) & 0x07u} << 30 |
                              std::uint64_t{bytes[1]} << 22 |
                              std::uint64_t{static_cast<std::uint8_t>(bytes[2] >> 1)} << 15 |
                              std::uint64_t{bytes[3]} << 7 | static_cast<std::uint8_t>(bytes[4] >> 1);
  return static_cast<double>(ticks) / 90000.0;
}

}  // namespace

LpcmPes ReadLpcmPes(const std::vector<std::uint8_t>& pes) {
  LpcmPes lpcm;
  if (pes.size() < 9 + 6 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1) {
    lpcm.fault = "no start code";
    return lpcm;
  }
  if (pes[3] != 0xBD) {
    lpcm.fault = "stream_id " + std::to_string(pes[3]);
    return lpcm;
  }
  const std::size_t length = std::size_t{pes[4]} << 8 | pes[5];
  if (length + 6 != pes.size()) {
    lpcm.fault = "PES_packet_length " + std::to_string(length) + " for " + std::to_string(pes.size() - 6);
    return lpcm;
  }
  const std::size_t headerData = pes[8];
  const int stampFlags = pes[7] >> 6;
  // Flags 2 mean a PTS of 5 bytes, 3 a PTS and a DTS of 10 together. The DTS is skipped, not read.
  const std::size_t stampBytes = stampFlags == 2 ? 5 : stampFlags == 3 ? 10 : 0;
  // Has to come before the reads below, which rely on the stamps and the 6-byte LPCM header lying
  // inside the packet.
  if (9 + headerData + 6 > pes.size() || stampBytes > headerData) {
    lpcm.fault = "header longer than the packet";
    return lpcm;
  }
  if (stampBytes > 0) lpcm.pts = ReadTime(pes.data() + 9);
  for (std::size_t at = 9 + stampBytes; at < 9 + headerData; ++at)
    if (pes[at] != 0xFF) {
      lpcm.fault = "stuffing byte not 0xFF";
      return lpcm;
    }
  const std::uint8_t* header = pes.data() + 9 + headerData;
  lpcm.frames = header[0];
  lpcm.firstUnitPointer = static_cast<std::uint16_t>(header[1] << 8 | header[2]);
  lpcm.frameNumber = header[3];
  lpcm.format = header[4];
  lpcm.dynamicRange = header[5];
  const std::uint8_t* samples = header + 6;
  const std::size_t size = static_cast<std::size_t>(pes.data() + pes.size() - samples);
  if (size % 2 != 0) {
    lpcm.fault = "half a sample";
    return lpcm;
  }
  lpcm.samples.resize(size);
  // Swaps each 16-bit pair from big-endian: 12 34 becomes 34 12.
  for (std::size_t at = 0; at < size; at += 2) {
    lpcm.samples[at] = samples[at + 1];
    lpcm.samples[at + 1] = samples[at];
  }
  return lpcm;
}
