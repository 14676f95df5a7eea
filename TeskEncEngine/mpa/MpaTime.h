#pragma once
// The engine's 27 MHz ticks and the transform's 100 ns units.

#include <cstdint>

// Truncated.
constexpr std::int64_t TransformTimeFromTicks(std::int64_t ticks) { return ticks * 10 / 27; }
// Rounded up, so a frame never lands before the input it came from.
std::int64_t TicksFromTransformTime(std::int64_t time);
