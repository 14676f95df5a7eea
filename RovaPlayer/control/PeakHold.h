#pragma once
// One channel's peak hold of the player's level meter. A peak stays on the
// meter for the hold's count of produced frames, the frame that set it
// included, then the meter follows the level again; a louder frame during
// the hold sets a new peak and restarts it.

#include "platform/win/Types.h"

// The meter's value for silence or no level, in decibels.
constexpr double kMeterNoLevel = -10000000.0;

// The frame duration in whole milliseconds, used as a count of frames to
// hold a peak; 0 for a rate with no frames.
INT PeakHoldFrames(UINT numerator, UINT denominator);

struct PeakHold {
  double peak = kMeterNoLevel;
  INT hold = 0;

  // One produced frame of this level; while paused nothing is held.
  void Update(double level, INT holdFrames, bool paused);
};
