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

// The size a window showed a picture at, where in it the picture lies and
// the colour around it.
struct ScreenPlace {
  SIZE size;
  RECT destination;
  D3DCOLOR background;
  friend constexpr bool operator==(const ScreenPlace&, const ScreenPlace&) = default;
};

struct ScreenPicture {
  ScreenPlace place;
  // Draws the picture into the destination of a BGRA canvas of its size,
  // and nothing outside it; the caller keeps the converters between draws.
  std::function<HRESULT(ConverterCache& cache, const SurfaceView& canvas)> drawPicture;

  // Draws the picture and the background around it; a canvas that holds
  // that background already (surroundHeld) keeps it as it is.
  [[nodiscard]] HRESULT Draw(ConverterCache& cache, const SurfaceView& canvas, bool surroundHeld) const {
    if (!surroundHeld) {
      const HRESULT filled =
          FillAround(canvas, {0, 0, place.size.cx, place.size.cy}, place.destination, place.background);
      if (FAILED(filled)) return filled;
    }
    return drawPicture(cache, canvas);
  }
};

}  // namespace platform::gfx
