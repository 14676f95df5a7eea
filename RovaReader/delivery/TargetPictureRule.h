#pragma once
// Which decoded picture a search for a target time takes. A picture within
// half a frame of the target ends the search; one up to two frames before
// it is written while the search goes on; one half a frame or more after
// it (or more than 26 hours before it: a time-stamp wrap) ends the search
// and is written only when nothing was written yet.

#include "platform/win/Types.h"

struct TargetPictureDecision {
  bool write = false;
  bool countsAsDelivered = false;
  bool reached = false;
};

// Times in 27 MHz ticks; frameRate packed (numerator low).
TargetPictureDecision DecideTargetPicture(INT64 target, INT64 picture, UINT64 frameRate, bool deliveredBefore);

// The presentation times of the pictures the search for target never
// writes: two frames or more before it, short of a wrap. Empty (last <
// first) when the frame rate is unknown.
struct UnwrittenPictureTimes {
  INT64 first;
  INT64 last;
};
UnwrittenPictureTimes UnwrittenPictureTimesFor(INT64 target, UINT64 frameRate);
