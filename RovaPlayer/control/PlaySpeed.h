#pragma once
// The step, in sixteenths of a frame per produced frame, of each play speed
// code, and back.

#include "RovaTimeLineFilePlayer.h"

// False for a code that is no play speed.
[[nodiscard]] bool StepOfPlaySpeed(INT code, INT* step);

// -1 for a step no code selects.
INT PlaySpeedOfStep(INT step);
