#pragma once
// Where the parts of one 188-byte transport-stream packet lie.

#include <cstddef>
#include <cstdint>

constexpr std::size_t kTsPacketSize = 188;
constexpr std::uint8_t kTsSyncByte = 0x47;

struct TsPacketLayout {
  std::uint16_t pid = 0;
  bool hasAdaptationField = false;
  // False when the adaptation field claims more than the packet holds.
  bool valid = true;
  std::size_t payloadStart = kTsPacketSize;  // payloadStart == kTsPacketSize: no payload
};

// The packet must hold kTsPacketSize bytes and start with the sync byte.
TsPacketLayout ReadTsPacketLayout(const std::uint8_t* packet);
