/*
 * Scales transform times by 27/10 to get ticks.
 */
#include "TeskEncEngine/mpa/MpaTime.h"

std::int64_t TicksFromTransformTime(std::int64_t time) {
  const std::int64_t scaled = time * 27;
  // A time of 1 gives 2 + 1 = 3; 10 gives exactly 27.
  return scaled / 10 + (scaled % 10 > 0 ? 1 : 0);
}
