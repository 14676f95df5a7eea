#pragma once
// What each pixel format means for a format record: bits per pixel, the
// canonical code, and how the first plane's stride and the whole frame's
// size follow from the picture size.

#include "RovaVideoInfo.h"

struct VideoFormatTraits {
  enum class Stride { None, Width, TwiceWidth, FourWidth, EightWidth, V210, Rgb24 };
  enum class FrameSize { None, Planar420, Planar422, Planar444, Packed };

  UINT fourCC;
  INT bitCount;
  UINT canonicalFourCC;
  Stride stride;
  FrameSize frameSize;

  // Bytes per row of the first plane; 0 when the format gives none or the
  // value does not fit 32 bits.
  INT StrideFor(INT width) const noexcept;
  // Bytes of one whole frame; 0 when the format gives none or the value
  // does not fit 32 bits.
  INT FrameSizeFor(INT width, INT height) const noexcept;
};

// The traits of a known pixel format, or null.
const VideoFormatTraits* FindVideoFormat(UINT fourCC) noexcept;
