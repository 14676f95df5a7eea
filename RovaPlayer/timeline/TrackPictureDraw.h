#pragma once
// Drawing one track's picture into its rectangle of the composed picture:
// the picture keeps its display aspect ratio (letterbox or pillarbox), shows
// only the half its 3D mode names and is turned by its rotation first. Both
// pictures are system-memory 'AYUV' frames; every scaled copy goes through
// the codec SDK's colour converter.

#include "RovaVideoFrame.h"
#include "RovaVideoFrameFiller.h"
#include "common/log/RovaLog.h"
#include "platform/win/Records.h"

// The converter's failure code.
constexpr HRESULT ROVA_E_DRAW_TRANSFORM = static_cast<HRESULT>(0x8004200C);

// Where a picture of display ratio e:f lies inside a w x h rectangle, as
// offsets from the rectangle's corner; even rows and columns unless the
// destination is RGB. A ratio term of 0 takes the picture's own size ratio.
struct FittedRegion {
  INT left;
  INT top;
  INT right;
  INT bottom;
};
FittedRegion FitDisplayRatio(INT64 e, INT64 f, INT width, INT height, bool rgbDestination);

struct DrawContext {
  const CRovaLog& log;
  IRovaVideoFrameFiller* filler;
};

// S_FALSE when there is no picture or the rectangle is empty. The source
// picture may be turned in place by a rotation.
[[nodiscard]] HRESULT DrawTrackPicture(const DrawContext& context, IRovaVideoFrame* source, INT mode3D, INT rotation,
                                       const RECT& target, IRovaVideoFrame* destination);
