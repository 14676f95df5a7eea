#pragma once
// The display and pixel aspect ratios of a picture follow each other through
// its size. Broadcast sizes have fixed answers that the plain arithmetic
// would get wrong (486-line NTSC) or that other tools expect (4096 x 2160).

#include "platform/win/Types.h"

struct AspectRatio {
  UINT numerator;
  UINT denominator;
  friend bool operator==(const AspectRatio&, const AspectRatio&) = default;
};

// The pixel aspect ratio of a width x height picture shown at display.
AspectRatio PixelAspectFromDisplay(UINT width, UINT height, AspectRatio display);

// The display aspect ratio of a width x height picture of pixel shape
// pixel; both members of pixel are non-zero. Returns false when the size
// gives no answer (width or height 0).
[[nodiscard]] bool DisplayAspectFromPixel(UINT width, UINT height, AspectRatio pixel, AspectRatio& display);
