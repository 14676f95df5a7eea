#pragma once
// I420 and YV12 pictures made NV12 of the same size and range: the luma
// copied and the chroma interleaved, the bytes libswscale's unscaled path
// writes, without a scaler made for the picture.

#include "platform/codecsdk/engine/UccFormats.h"

namespace platform::codecsdk {

// A picture whose luma takes at least this many bytes, more than a core's
// own cache holds, has its rows that start on 16 bytes streamed past the
// caches: it would not stay there until it is read, and the writes no
// longer read the old rows in first.
inline constexpr int kStreamedLumaBytes = 1 << 19;

void InterleaveChroma(const SwsPicture& planar, const SwsPicture& semiPlanar, int width, int height);
// The chroma alone, for a picture whose luma the NV12 one already shares.
void InterleaveChromaOnly(const SwsPicture& planar, const SwsPicture& semiPlanar, int width, int height);

}  // namespace platform::codecsdk
