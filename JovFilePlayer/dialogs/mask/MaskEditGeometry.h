#pragma once
// Where a track's picture lies in the preview while its masks are edited:
// the preview window is the drawing area, and the picture fills it as the
// player's output format shows a picture of the track's format, letter- or
// pillar-boxed by their shapes and pixel aspect ratios.

#include <optional>

#include "RovaVideoInfo.h"
#include "platform/win/Records.h"

struct PictureShape {
  LONG width = 0;
  LONG height = 0;
  // A ratio with a zero term is read as square pixels.
  LONG aspectX = 1;
  LONG aspectY = 1;
};

// The shape of a video format (size and pixel aspect ratio).
PictureShape ShapeOf(IRovaVideoInfo& format);

// The picture area inside the drawing area {0, 0, draw.cx, draw.cy} for a
// picture of shape video in an output of shape preview; none when any of
// them has no size, so that nothing is converted through an empty area.
std::optional<RECT> MaskPictureArea(SIZE draw, const PictureShape& preview, const PictureShape& video);
