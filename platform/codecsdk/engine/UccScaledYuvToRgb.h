#pragma once
// The common 8-bit 4:2:0 YUV pictures bound for packed 8-bit RGB in 32 bits
// at another size, converted the way libswscale's exact path does it, in its
// integers: every needed source row is resampled across once with its
// cubic into 15-bit samples (chroma straight to every output pixel), rows
// are taken between in 32 bits, and RGB follows in fixed point. The result
// keeps within one level of that path.

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cstdint>
#include <memory>

#include "platform/codecsdk/engine/UccFormats.h"
#include "platform/codecsdk/engine/UccYuvToRgb.h"

namespace platform::codecsdk {

// Whether a picture of source format at width x height bound for the
// destination format at toWidth x toHeight can take the scaled conversion.
bool ConvertsScaledYuvToRgb(AVPixelFormat source, AVPixelFormat destination, int width, int height, int toWidth,
                            int toHeight);

// Converts pictures, keeping the taps of the last sizes for the next
// picture of the stream.
class ScaledYuvToRgb {
 public:
  ScaledYuvToRgb();
  ~ScaledYuvToRgb();
  ScaledYuvToRgb(const ScaledYuvToRgb&) = delete;
  ScaledYuvToRgb& operator=(const ScaledYuvToRgb&) = delete;

  // Converts picture (source format, planes as libswscale takes them,
  // width x height) into packed full-range RGB of the destination format at
  // toWidth x toHeight, alpha opaque.
  void Convert(const SwsPicture& picture, AVPixelFormat source, const YuvColour& colour, int width, int height,
               std::uint8_t* pixels, std::int32_t stride, AVPixelFormat destination, int toWidth, int toHeight);

 private:
  struct Filters;
  std::unique_ptr<const Filters> filters_;
};

}  // namespace platform::codecsdk
