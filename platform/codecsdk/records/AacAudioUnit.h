#pragma once
// The announcement of one frame the codec SDK's AAC encoder wrote
// (AacEncoder.h), which the multiplexers take as an audio unit.

#include <cstdint>

namespace platform::codecsdk {

constexpr std::uint32_t kAacAudioUnitCode = 0xF0002;

// What an announced frame carries: its bytes (ADTS header included) and the
// time of its first sample from the stream's start in 27 MHz ticks. The
// encoder's priming (1024 samples) comes before the first sample put in, so
// the first frame's time is negative.
struct AacAudioUnitInfo {
  std::uint32_t length;
  std::uint32_t reserved;
  std::int64_t time;
};
static_assert(sizeof(AacAudioUnitInfo) == 16);

}  // namespace platform::codecsdk
