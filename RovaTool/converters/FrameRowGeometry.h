#pragma once
// A picture as the frame-rate converter walks it: one run of rows of the
// locked pitch, planes included, each row carrying the format's stride in
// bytes of 8-bit or 16-bit samples.

#include <optional>

#include "RovaVideoInfo.h"

struct FrameRowGeometry {
  INT width;
  INT height;
  INT rows;
  INT rowBytes;
  bool wordSamples;

  INT SamplesPerRow() const { return wordSamples ? rowBytes / 2 : rowBytes; }
};

// None for a pixel format whose samples the converter cannot blend.
std::optional<FrameRowGeometry> FindFrameRowGeometry(IRovaVideoInfo* format);
