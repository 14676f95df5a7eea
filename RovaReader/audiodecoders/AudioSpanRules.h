#pragma once
// What the audio decoders' block queues share: the 27 MHz clock of their
// time stamps, when a hole between blocks is a gap, how much silence one
// search may insert, and the sample frames in a span of ticks.

#include <algorithm>
#include <limits>

#include "platform/win/Types.h"

inline constexpr INT64 kAudioTicksPerSecond = 27'000'000;
// A hole between blocks longer than this many sample frames is a gap.
inline constexpr INT64 kAudioGapFrames = 10;
// The most silence one target search inserts, whatever its budget.
inline constexpr INT64 kMostSilenceBytes = std::numeric_limits<INT>::max();

// Whole sample frames in a span of ticks, without overflow for any span.
inline INT64 AudioFramesIn(INT64 fromTicks, INT64 toTicks, INT64 samplesPerSec) {
  const __int128 frames = (static_cast<__int128>(toTicks) - fromTicks) * samplesPerSec / kAudioTicksPerSecond;
  return static_cast<INT64>(
      std::clamp<__int128>(frames, std::numeric_limits<INT64>::min(), std::numeric_limits<INT64>::max()));
}
