#pragma once
// Reads transport streams back in the repair tests: each packet's header
// fields and payload, and the PES packets of one PID.

#include <cstddef>
#include <cstdint>
#include <vector>

struct TestTsPacket {
  std::uint16_t pid = 0;
  bool unitStart = false;
  bool hasField = false;
  std::uint8_t fieldFlags = 0;  // 0 when the field has no flag byte
  std::int64_t pcrBase = -1;    // -1: none
  std::vector<std::uint8_t> payload;
};

std::vector<TestTsPacket> ReadTestPackets(const std::vector<std::uint8_t>& stream, std::size_t packetSize);

struct TestPesRead {
  std::int64_t pts = -1;
  std::uint32_t declaredLength = 0;
  std::vector<std::uint8_t> data;  // elementary stream after the header
};

std::vector<TestPesRead> ReadTestPes(const std::vector<std::uint8_t>& stream, std::size_t packetSize,
                                     std::uint16_t pid);
