#pragma once
// The whole seconds a stream of the output spans, from its first to its last
// time in the engine's 27 MHz ticks: 0 while it has no first time (negative)
// or when its last time lies before the first.

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/win/Types.h"

constexpr std::uint32_t SecondsBetween(INT64 first, INT64 last) noexcept {
  if (first < 0 || last < first) return 0;
  return static_cast<std::uint32_t>((last - first) / 27000000);
}

// One stream's first and last time in the current file: written by the
// threads that push, read by the duration query.
struct OutputStreamTimes {
  std::atomic<INT64> first{-1};
  std::atomic<INT64> last{-1};

  // A unit at time that reaches on to end.
  void Take(INT64 time, INT64 end) noexcept {
    INT64 none = -1;
    first.compare_exchange_strong(none, time);
    last = end;
  }
  void Clear() noexcept {
    first = -1;
    last = -1;
  }
};

// The seconds of the longer of the two streams.
inline std::uint32_t LongerSeconds(const OutputStreamTimes& video, const OutputStreamTimes& audio) noexcept {
  return std::max(SecondsBetween(video.first, video.last), SecondsBetween(audio.first, audio.last));
}
