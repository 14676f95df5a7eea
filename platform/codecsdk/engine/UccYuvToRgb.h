#pragma once
// The common 8-bit YUV pictures bound for packed 8-bit RGB in 32 bits at
// the same size, converted in one pass: chroma is brought to every pixel
// with the cubic libswscale's exact path uses (centred chroma, its window at
// the picture's edges) and turned into RGB in floating point, so that the
// result keeps within one level of that path at a fraction of its cost.

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cstdint>

#include "platform/codecsdk/engine/UccFormats.h"

namespace platform::codecsdk {

// Whether a picture of source format at width x height bound for
// destination format of the same size can take the one-pass conversion.
bool ConvertsYuvToRgbInOnePass(AVPixelFormat source, AVPixelFormat destination, int width, int height);

// The colour of a YUV picture: libswscale's matrix coefficients
// (sws_getCoefficients) and its range.
struct YuvColour {
  const int* coefficients;
  bool fullRange;
};

// Converts picture (source format, planes as libswscale takes them) into
// packed full-range RGB of the destination format, alpha opaque.
void ConvertYuvToRgb(const SwsPicture& picture, AVPixelFormat source, const YuvColour& colour, std::uint8_t* pixels,
                     std::int32_t stride, AVPixelFormat destination, int width, int height);

}  // namespace platform::codecsdk
