#pragma once
// Frame counts as time codes, with SMPTE drop-frame counting at the NTSC
// rates (denominator 1001 and 30, 60 or 120 frames per second).

#include "platform/win/Types.h"

// Fields in order, all signed 32-bit.
struct TIME_CODE {
  INT dropFrame;  // 1 when drop-frame counting applied
  INT fps;        // nominal frames per second: the rate rounded up
  INT hours;      // not wrapped
  INT minutes;
  INT seconds;
  INT frames;
};

// Always succeeds. A rate term that is not positive gives an all-zero record.
void FrameToTimeCode(INT frame, INT numerator, INT denominator, BOOL dropFrameWanted, TIME_CODE* out);
