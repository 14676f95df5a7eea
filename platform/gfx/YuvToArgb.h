#pragma once
// A YUV picture converted to BGRA at any size with the exact matrix, in
// fixed point: samples kept to 1/64 of a level, whole rows at a time in
// vector loops. At its own size the luma is taken as it lies and the chroma
// as libswscale's bicubic route brings it to the pixels: each pair's sample
// repeated across, 4:2:0 rows interpolated down by its cubic.
// At any other size each plane is sampled bilinearly at the centre of the
// pixel shown, chroma samples sited centred between their luma samples: at
// half the width and height each pixel so takes the average of its 2 x 2
// luma samples and the chroma sample they share (down 4:2:2 rows, the
// average of their two). The route of the formats, and of the NV12
// pictures too small or shrunk too far, that the one-step NV12 converter
// does not take.

#include <cstdint>

#include "platform/gfx/Nv12ScaledToArgb.h"

namespace platform::gfx {

enum class YuvLayout {
  Nv12,
  Planar16,  // P010 and P016: 4:2:0, each sample's bits at the top of 16
  Yuy2,      // 4:2:2, Y0 U Y1 V
  Uyvy,      // 4:2:2, U Y0 V Y1
};

// A region of a picture: its first luma row and its first chroma row.
struct YuvRegion {
  YuvLayout layout;
  const std::uint8_t* planes[2];
  int pitches[2];
  int width;   // even
  int height;  // even for 4:2:0
};

// Converts the output rows [firstRow, lastRow) of region shown at toWidth x
// toHeight into out as the whole output would lie there, alpha opaque.
void ConvertYuvRowsToArgb(const YuvRegion& region, const YuvMeaning& meaning, std::uint8_t* out, int outPitch,
                          int toWidth, int toHeight, int firstRow, int lastRow);

}  // namespace platform::gfx
