#pragma once
// The display aspect ratio of a picture from its stored size and pixel
// aspect ratio: the broadcast sizes keep their nominal 4:3 and 16:9 shapes,
// every other picture takes the ratio its pixels make.

#include <optional>

#include "platform/win/Types.h"

struct AspectRatio {
  UINT x;
  UINT y;
  bool operator==(const AspectRatio&) const = default;
};

// None when either term of the pixel aspect ratio is 0.
std::optional<AspectRatio> DisplayAspectFromPixelAspect(INT width, INT height, UINT pixelX, UINT pixelY);
