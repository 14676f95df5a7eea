#pragma once
// The whole seconds a stream of the output spans, from its first to its last
// time in the engine's 27 MHz ticks: 0 while it has no first time (negative)
// or when its last time lies before the first.

#include <cstdint>

#include "platform/win/Types.h"

constexpr std::uint32_t SecondsBetween(INT64 first, INT64 last) noexcept {
  if (first < 0 || last < first) return 0;
  return static_cast<std::uint32_t>((last - first) / 27000000);
}
