#pragma once
// Where a source's crop goes in its frame: the crop rectangle checked
// against the frame, its placement by fit mode, and the part of the
// placement that lies inside the frame with the part of the crop it shows.

#include <optional>

#include "JovExEncode/encodesource/SourceInfo.h"

struct PixelRect {
  INT64 x = 0;
  INT64 y = 0;
  INT64 width = 0;
  INT64 height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// The crop's rectangle; none when it is empty or reaches outside a frame of
// width x height (or the frame has no size).
std::optional<PixelRect> CropRectInFrame(const EncodeCropRect& crop, INT width, INT height);

// The crop's placement in a frame of width x height with pixels of
// pixelX : pixelY: fit 1 inside the frame, 2 covering it, 3 full width, 4
// full height, 5 the whole frame, 0 and anything else the crop's own place
// and size. It may reach past the frame (fit 2, 3, 4). Empty for a pixel
// aspect with a 0 term.
PixelRect CropPlacement(const PixelRect& crop, INT fit, INT width, INT height, INT pixelX, INT pixelY);

// What a placement shows: the part of the crop (source) scaled into the part
// of the placement inside the frame (destination), both on even pixels so
// that every chroma layout can be cut there. Empty when nothing shows.
struct CropCopy {
  PixelRect source;
  PixelRect destination;
};
CropCopy VisibleCrop(const PixelRect& crop, const PixelRect& placement, INT width, INT height);
