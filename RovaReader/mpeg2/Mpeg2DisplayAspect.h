#pragma once
// The display aspect ratio of an MPEG-2 demuxed video stream from the
// sample aspect ratio its format details carry: the known broadcast and
// DVD shapes by table, every other one as width x sample width over height
// x sample height. Stateless; any thread.

#include "platform/win/Types.h"

struct AspectRatio {
  INT x;
  INT y;
};

// The sample aspect x:y of a width x height picture as a display aspect;
// x:y itself when either term is 0 (nothing signalled).
AspectRatio SampleAspectToDisplayAspect(INT width, INT height, AspectRatio sample);
