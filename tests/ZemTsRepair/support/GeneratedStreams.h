#pragma once
// The ffmpeg-made H.264 streams, made once per test program, and test
// transport streams packed from them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TsTestPacker.h"

// Empty when ffmpeg failed.
const std::vector<std::uint8_t>& ProgressiveH264();
const std::vector<std::uint8_t>& TopFieldFirstH264();

constexpr std::int64_t kFirstPts = 90000;
constexpr std::int64_t kFrameTicks = 3600;  // 25 fps at 90 kHz

// One PES packet per access unit.
std::vector<TestPes> FramePes(const std::vector<std::uint8_t>& stream);
// Two PES packets per access unit, top field and bottom field (the bottom
// one half a frame later); pcrOnBoth puts a PCR in both PES packets' first
// TS packets, else only in the top field's.
std::vector<TestPes> FieldPes(const std::vector<std::uint8_t>& stream, bool pcrOnBoth);

// Runs a put per chunk of whole packets and collects what the callback got.
struct RepairRun {
  std::vector<std::int32_t> results;
  std::vector<std::uint8_t> output;
  bool sameBuffers = true;  // each callback handed back the put's own buffer
};
RepairRun RunRepair(std::vector<std::uint8_t> stream, std::size_t packetSize, std::size_t packetsPerPut,
                    std::uint32_t options = 0);
