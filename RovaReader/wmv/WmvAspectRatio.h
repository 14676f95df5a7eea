#pragma once
// The display aspect ratio of a Windows Media picture from its stored size
// and pixel aspect ratio: the broadcast sizes give exactly 4:3 or 16:9,
// every other picture the ratio its pixels make, reduced.

#include "RovaVideoInfo.h"

// A packed ratio (x low, y high). Both pixel terms must be non-zero.
UINT64 WmvDisplayAspectFromPixelAspect(INT width, INT height, UINT pixelX, UINT pixelY);

// Whether a packed ratio is 4:3 or 16:9.
bool IsBroadcastDisplayAspect(UINT64 ratio);
