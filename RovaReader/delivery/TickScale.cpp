/*
 * Multiplies in 128 bits before dividing, so two 64-bit factors cannot overflow; the quotient is
 * then clamped, and a zero denominator gives 0.
 */
#include "RovaReader/delivery/TickScale.h"

#include <limits>

INT64 ScaleTicks(INT64 value, INT64 numerator, INT64 denominator) {
  if (denominator == 0) return 0;
  const __int128 scaled = static_cast<__int128>(value) * numerator / denominator;
  constexpr INT64 kHighest = std::numeric_limits<INT64>::max();
  constexpr INT64 kLowest = std::numeric_limits<INT64>::min();
  if (scaled > kHighest) return kHighest;
  if (scaled < kLowest) return kLowest;
  return static_cast<INT64>(scaled);
}
