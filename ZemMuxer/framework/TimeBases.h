#pragma once
// The three time bases of the encode road: the encode engine counts 27 MHz
// ticks, the multiplexer library's records 90 kHz ticks, and the
// multiplexer itself double seconds. -1 means "no time" in all three and
// stays -1 through every conversion.

#include <cmath>
#include <cstdint>

namespace UMC {

constexpr std::int64_t kTicks27MHz = 27000000;
constexpr std::int64_t kTicks90kHz = 90000;
constexpr std::int64_t kNoTicks = -1;

constexpr double SecondsFrom90kHz(std::int64_t ticks) {
  return ticks == kNoTicks ? -1.0 : static_cast<double>(ticks) / kTicks90kHz;
}

constexpr double SecondsFrom27MHz(std::int64_t ticks) {
  return ticks == kNoTicks ? -1.0 : static_cast<double>(ticks) / kTicks27MHz;
}

// Rounded to the nearest tick.
inline std::int64_t Ticks90kHzFromSeconds(double seconds) {
  return seconds == -1.0 ? kNoTicks : std::llround(seconds * kTicks90kHz);
}

// Rounded toward minus infinity, so that times before zero keep their order.
constexpr std::int64_t Ticks90kHzFrom27MHz(std::int64_t ticks) {
  if (ticks == kNoTicks) return kNoTicks;
  const std::int64_t quotient = ticks / 300;
  return ticks % 300 < 0 ? quotient - 1 : quotient;
}

}  // namespace UMC
