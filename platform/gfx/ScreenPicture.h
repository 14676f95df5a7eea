#pragma once
// A picture handed to a window to be drawn for the screen when the window
// paints it, straight into the window's pixels: one replaced before it is
// painted is never drawn. Whatever it is drawn from stays as it is for as
// long as the picture lives.

#include <functional>
#include <memory>

#include "platform/gfx/HostPictureOps.h"
#include "platform/win/Records.h"

namespace platform::gfx {

struct ScreenPicture {
  // The size the window showed when the picture was presented.
  SIZE size;
  // Draws the whole picture, and what lies around it, into a BGRA canvas of
  // that size; the caller keeps the converters between draws.
  std::function<HRESULT(ConverterCache& cache, const SurfaceView& canvas)> draw;
};

}  // namespace platform::gfx
