/*
 * Computes the overlay's rectangle in 64-bit integers, so the product of two sizes does not
 * overflow, with divisions that drop the fraction.
 */
#include "RovaTool/preview/OverlayPlacement.h"

namespace {

QRect Rect(INT64 x, INT64 y, INT64 width, INT64 height) {
  return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height)};
}

QRect FillWidth(INT64 iw, INT64 ih, INT64 w, INT64 h) {
  const INT64 height = ih * w / iw;
  return Rect(0, (h - height) / 2, w, height);
}

QRect FillHeight(INT64 iw, INT64 ih, INT64 w, INT64 h) {
  const INT64 width = iw * h / ih;
  return Rect((w - width) / 2, 0, width, h);
}

}  // namespace

QRect OverlayPlacement(const OverlayPlacementInputs& in) {
  const INT64 iw = in.image.width();
  const INT64 ih = in.image.height();
  const INT64 w = in.window.width();
  const INT64 h = in.window.height();
  if (iw <= 0 || ih <= 0 || w <= 0 || h <= 0) return {};
  // Compares the aspect ratios by cross-multiplying. A 400x300 image in a 1600x900 window gives
  // 360000 <= 480000, so it is narrower: fit 1 takes the full height, 1200x900 at x 200, and fit 2
  // the full width, 1600x1200 at y -150.
  const bool narrower = iw * h <= ih * w;
  switch (in.fit) {
    case 0: {
      const INT64 vw = in.video.width();
      const INT64 vh = in.video.height();
      if (vw <= 0 || vh <= 0) return {};
      return Rect(INT64{in.x} * w / vw, INT64{in.y} * h / vh, iw * w / vw, ih * h / vh);
    }
    case 1:
      return narrower ? FillHeight(iw, ih, w, h) : FillWidth(iw, ih, w, h);
    case 2:
      return narrower ? FillWidth(iw, ih, w, h) : FillHeight(iw, ih, w, h);
    case 3:
      return FillWidth(iw, ih, w, h);
    case 4:
      return FillHeight(iw, ih, w, h);
    case 5:
      return Rect(0, 0, w, h);
    default:
      return {};
  }
}
