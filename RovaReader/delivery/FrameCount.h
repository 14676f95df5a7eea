#pragma once
// The whole frames of a count reckoned in floating point from a stream's
// duration. A duration arrives rounded to its container's clock (90 kHz
// ticks, milliseconds), which can leave the count of a stream a hair short
// of its last frame; a count that close to the next whole frame is that
// frame.

#include "platform/win/Types.h"

// Negative and not-a-number counts give 0; counts past INT's range its largest.
INT WholeFrameCount(double frames);
