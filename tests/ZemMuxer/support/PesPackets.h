#pragma once
// A reading of our own transport streams that trusts none of their
// headers: the PES packets of one PID put back together from the 188-byte
// packets, and an LPCM PES packet taken apart into its sub-stream header
// and its samples in the byte order they had before the multiplexer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The PES packets of pid, each from its payload_unit_start packet up to the
// next one; packetSize 192 skips the 4-byte prefix of each packet.
std::vector<std::vector<std::uint8_t>> PesPacketsOf(const std::vector<std::uint8_t>& stream, std::uint16_t pid,
                                                    std::size_t packetSize = 188);

struct LpcmPes {
  // Empty when the packet is not sound: the reason.
  std::string fault;
  double pts = -1;  // seconds; -1 none
  std::uint8_t frames = 0;
  std::uint16_t firstUnitPointer = 0;
  std::uint8_t frameNumber = 0;
  std::uint8_t format = 0;
  std::uint8_t dynamicRange = 0;
  // Little-endian again.
  std::vector<std::uint8_t> samples;
};

// Checks start code, stream_id 0xBD, that PES_packet_length is the count of
// bytes that follow it, and the stuffing; then reads the 6-byte header.
LpcmPes ReadLpcmPes(const std::vector<std::uint8_t>& pes);
