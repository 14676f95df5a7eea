#pragma once
// Paints one solid mask rectangle into a locked picture of any pixel format
// the frames hold, the way each format lays its samples out.

#include "RovaReader/bridge/MaskColour.h"
#include "platform/com/Result.h"

// The locked pixels of a picture.
struct MaskSurface {
  BYTE* base;
  INT64 pitch;      // bytes between rows of the first plane
  INT64 planeRows;  // rows of the first plane in memory; the planes after it start below them
  INT64 bytes;      // bytes that may be written from base on
  UINT fourCC;
};

// A rectangle already clipped to the picture.
struct MaskArea {
  INT64 x;
  INT64 y;
  INT64 width;
  INT64 height;
};

// Formats with chroma shared by two columns or rows paint every shared sample
// the area touches, so an area at an odd column or row or of an odd size is
// widened outward in those planes, never narrowed. S_OK when painted;
// E_NOTIMPL for a format without a painting; E_FAIL when the area would reach
// past the surface.
[[nodiscard]] HRESULT PaintMaskArea(const MaskSurface& surface, MaskArea area, MaskRgb colour, INT primaries);
