#pragma once
// One run of the colour converter from one picture in memory into another:
// uploads, format and size conversions and the pause-field conversion all
// go through it.

#include "RovaTool/renderers/FramePixels.h"
#include "common/log/RovaLog.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/gfx/Nv12ToArgbBands.h"

// The converter's failure code.
constexpr HRESULT ROVA_E_TRANSFORM_PICTURE = static_cast<HRESULT>(0x8004200C);

struct TransformContext {
  platform::codecsdk::UccHandle handle;
  const platform::codecsdk::McCallbacks* callbacks;
  const CRovaLog& log;
};

// Each side at its own format's even size and colour description; fieldMode
// turns an interlaced source into a progressive picture (0 keeps it).
// E_FAIL when either side cannot be described.
[[nodiscard]] HRESULT TransformPicture(const TransformContext& context, const PictureMemory& source,
                                       const PictureMemory& destination, INT fieldMode);

// The source into 32-bit BGR memory of width x height (as they are), keeping
// the source's colour description so that only the pixel format changes.
// No messages but the settings check's. With scaledAfter (the caller scales
// the result), a progressive NV12 source of the destination's size in a
// BT.601 or BT.709 matrix is converted by libyuv, at the speed of the
// conversion a graphics card runs, whose rounding the scaling hides.
[[nodiscard]] HRESULT TransformToRgb(const TransformContext& context, const PictureMemory& source, BYTE* destination,
                                     INT pitch, INT width, INT height, bool scaledAfter);

// A progressive NV12 source in a BT.601 or BT.709 matrix converted straight
// to width x height of 32-bit BGR memory by scaler, in bands of rows at
// once, for a picture shown at that size; S_FALSE, nothing written, for any
// other source or a size the scaler does not take.
[[nodiscard]] HRESULT TransformToScaledRgb(const PictureMemory& source, BYTE* destination, INT pitch, INT width,
                                           INT height, platform::gfx::Nv12ToArgbBands& scaler);
