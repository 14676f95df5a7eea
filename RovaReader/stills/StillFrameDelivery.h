#pragma once
// Converts a still's picture into a caller's frame in any FourCC the colour
// converter writes. The frame takes the still's format and gets storage for
// the FourCC; the picture is converted into the planes the frame itself
// lays out. A 4:2:0 or 4:2:2 frame of odd width or height cannot take the
// last column or row from the converter: the frame is painted black first,
// so that column and row hold black rather than what the storage held.

#include <cstddef>

#include "RovaVideoFrameFiller.h"
#include "common/log/RovaLog.h"
#include "platform/codecsdk/Ucc.h"

// What the converter may read past a picture's last row: libswscale's
// vector code loads whole blocks of pixels. A reader keeps its rows in a
// buffer this much longer, as FFmpeg pads the pictures it makes.
inline constexpr std::size_t kStillReadPadding = 64;

// Rows of a still in one of the converter's layouts, followed by
// kStillReadPadding readable bytes. A planar picture names its further
// planes, in the order its FourCC keeps them.
struct StillPicture {
  UINT fourCC;
  const BYTE* pixels;
  INT width;
  INT height;
  INT pitch;
  const BYTE* planes[2] = {nullptr, nullptr};
  INT planePitches[2] = {0, 0};
};

struct StillConverter {
  platform::codecsdk::UccHandle converter;
  const platform::codecsdk::McCallbacks* callbacks;
  IRovaVideoFrameFiller* filler;
};

// format describes the still (size, field order, range, colour); fourCC is
// the FourCC wanted. E_NOTIMPL for a frame of an unknown memory kind, E_FAIL
// for one without the interface of its kind, a picture the layouts cannot
// describe or a margin the filler cannot paint, ROVA_E_COLOR_CONVERSION when
// the conversion fails.
[[nodiscard]] HRESULT DeliverStill(const StillPicture& picture, IRovaVideoInfo* format, UINT fourCC,
                                   IRovaVideoFrame* destination, const StillConverter& converter, const CRovaLog& log);
