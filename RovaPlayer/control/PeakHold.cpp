/*
 * Ages a peak by one count per unpaused update.
 */
#include "RovaPlayer/control/PeakHold.h"

INT PeakHoldFrames(UINT numerator, UINT denominator) {
  // Rounds down: 30000/1001 gives 33.
  return numerator ? static_cast<INT>(1000u * denominator / numerator) : 0;
}

void PeakHold::Update(double level, INT holdFrames, bool paused) {
  if (paused) {
    *this = {};
    return;
  }
  if (level > peak) {
    peak = level;
    hold = holdFrames;
  }
  // This frame counts too, so a hold of 1 ends at once.
  if (hold > 0) --hold;
  if (hold == 0) peak = level;
}
