#pragma once
// Packs video PES packets into a transport stream for the repair tests:
// a PAT and a PMT (program 1, H.264 on PID 0x100, the PCR on the same PID),
// then each PES packet with a PTS and the given PES_packet_length, its first TS
// packet carrying a PCR when asked, its last one filled up with adaptation-
// field stuffing. 192-byte packets get a 4-byte prefix of their index.

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::uint16_t kTestVideoPid = 0x100;
constexpr std::uint16_t kTestPmtPid = 0x1000;

struct TestPes {
  std::vector<std::uint8_t> data;  // elementary stream
  std::int64_t pts = 0;            // 90 kHz
  bool pcr = true;
  std::uint16_t declaredLength = 0;  // PES_packet_length as written
};

std::vector<std::uint8_t> PackTestTransportStream(const std::vector<TestPes>& pes, std::size_t packetSize = 188);
