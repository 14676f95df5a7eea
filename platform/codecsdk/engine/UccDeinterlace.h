#pragma once
// The colour converter's deinterlacers: each makes a progressive picture of
// the same size and pixel format from an interlaced one, plane by plane, so
// that a 4:2:0 picture's chroma rows keep to their own fields.

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "platform/codecsdk/engine/UccFormats.h"

namespace platform::codecsdk {

// The settings' method codes.
enum class DeinterlaceMethod : int {
  Blend = 1,       // every line blended with its neighbours of the other field
  KeepTop = 2,     // even lines kept, odd lines interpolated from them
  KeepBottom = 3,  // odd lines kept, even lines interpolated from them
};

bool IsDeinterlaceMethod(int code);

// Whether the planes of format hold samples that can be averaged as whole
// bytes or 16-bit words.
bool CanDeinterlace(AVPixelFormat format);

// from and to must not share memory.
void DeinterlacePicture(const SwsPicture& from, const SwsPicture& to, AVPixelFormat format, int width, int height,
                        DeinterlaceMethod method);

}  // namespace platform::codecsdk
