#pragma once
// A detour for 8-bit YUV pictures bound for packed 8-bit RGB with alpha:
// libswscale interpolates chroma to every pixel only slowly when it writes
// packed RGB, but quickly when it writes planar RGB, with the same samples.
// The converter lets it write planar RGB and interleaves the planes itself.

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cstdint>

#include "platform/codecsdk/engine/UccFormats.h"

namespace platform::codecsdk {

// Whether a picture of source format bound for destination format takes the
// detour through planar RGB (AV_PIX_FMT_GBRP).
bool TakesPlanarRgbDetour(AVPixelFormat source, AVPixelFormat destination);

// Interleaves a GBRP picture into the packed destination format, alpha opaque.
void InterleavePlanarRgb(const SwsPicture& planes, AVPixelFormat destination, std::uint8_t* pixels, std::int32_t stride,
                         int width, int height);

}  // namespace platform::codecsdk
