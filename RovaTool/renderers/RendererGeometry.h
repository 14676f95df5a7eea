#pragma once
// The arithmetic every renderer shares: what the mode codes mean, where the
// picture goes in its target, which half of a 3D picture is shown, how a
// picture too large for a device is halved, and how the rotated quad maps
// the picture onto its corners.

#include <array>

#include "platform/win/Records.h"
#include "platform/win/Types.h"

// The colour converter's field mode for a pause-field code.
INT ConverterFieldMode(INT pauseFieldCode);

// 0, 90, 180 or 270; any other value counts as 0.
INT RotationOf(INT degrees);

struct AspectPair {
  INT64 x;
  INT64 y;
};

// 4:3 for mode 1, 16:9 for mode 2, else the display ratio (low 32 bits the
// width term); a ratio with a zero term takes the picture's own size.
AspectPair AspectPairOf(INT aspectMode, UINT64 displayAspectRatio, INT pictureWidth, INT pictureHeight);

// The part of a width x height picture a 3D mode shows.
RECT SourceRectFor3D(INT mode, INT width, INT height);

struct DestinationInputs {
  INT64 targetWidth;
  INT64 targetHeight;
  AspectPair aspect;  // before rotation
  INT rotation;
  INT64 windowWidth;
  INT64 windowHeight;
  INT64 insetPixels;
};

// Where the picture goes in a target that the window shows stretched, so
// that it keeps its shape in the window; needs a window of some area.
RECT DestinationRect(const DestinationInputs& inputs);

// width x height halved together until both fit, then made even.
SIZE HalveToFit(INT width, INT height, INT maxWidth, INT maxHeight);

struct QuadUv {
  float u;
  float v;
};

// Texture coordinates of the top-left, top-right, bottom-left and
// bottom-right corners for a rotation.
std::array<QuadUv, 4> RotatedQuadUv(INT rotation);
