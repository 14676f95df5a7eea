/*
 * Composes animation frames on one BGRA canvas. ClearRect and Draw both pass their rectangle
 * through Clip first, so frames may hang over the edges. Draw then either copies whole rows or
 * mixes pixel by pixel.
 */
#include "RovaReader/stills/WebpCanvas.h"

#include <algorithm>
#include <cstring>

namespace {

// libwebp's blending of an un-premultiplied pixel over another; an opaque
// pixel replaces what it covers.
void BlendPixel(const BYTE* source, BYTE* destination) {
  const UINT sourceAlpha = source[3];
  if (sourceAlpha == 0) return;
  if (sourceAlpha == 255) {
    std::memcpy(destination, source, 4);
    return;
  }
  // Source alpha 128 over an opaque pixel gives factor 127 and alpha 255. Colour 200 over 100 then
  // mixes to 38300, and scaling by 65793 / 2^24 gives 150. Alpha is at least 1 here, so the
  // division below holds.
  const UINT destinationFactor = (destination[3] * (256 - sourceAlpha)) >> 8;
  const UINT alpha = sourceAlpha + destinationFactor;
  const UINT scale = (1u << 24) / alpha;
  for (int c = 0; c < 3; ++c) {
    const UINT mixed = source[c] * sourceAlpha + destination[c] * destinationFactor;
    destination[c] = static_cast<BYTE>((mixed * scale) >> 24);
  }
  destination[3] = static_cast<BYTE>(alpha);
}

}  // namespace

void WebpCanvas::Clear() { std::fill(pixels_.begin(), pixels_.end(), BYTE{0}); }

CanvasRect WebpCanvas::Clip(const CanvasRect& rect) const {
  const INT left = std::clamp(rect.x, 0, width_);
  const INT top = std::clamp(rect.y, 0, height_);
  // With left as the lower bound the width never goes negative. On a canvas 100 wide, x -10 and
  // width 30 become x 0 and width 20.
  const INT right = std::clamp(rect.x + rect.width, left, width_);
  const INT bottom = std::clamp(rect.y + rect.height, top, height_);
  return {left, top, right - left, bottom - top};
}

void WebpCanvas::ClearRect(const CanvasRect& rect) {
  const CanvasRect on = Clip(rect);
  for (INT row = on.y; row < on.y + on.height; ++row)
    std::memset(&pixels_[static_cast<std::size_t>(row * Pitch() + on.x * 4)], 0,
                static_cast<std::size_t>(on.width) * 4);
}

void WebpCanvas::Draw(const BYTE* frame, const CanvasRect& rect, bool blend) {
  const CanvasRect on = Clip(rect);
  // Rows are stepped by the frame's full width, not the clipped one.
  const std::size_t framePitch = static_cast<std::size_t>(rect.width) * 4;
  for (INT row = on.y; row < on.y + on.height; ++row) {
    const BYTE* source =
        frame + static_cast<std::size_t>(row - rect.y) * framePitch + static_cast<std::size_t>(on.x - rect.x) * 4;
    BYTE* destination = &pixels_[static_cast<std::size_t>(row * Pitch() + on.x * 4)];
    if (!blend) {
      std::memcpy(destination, source, static_cast<std::size_t>(on.width) * 4);
      continue;
    }
    for (INT column = 0; column < on.width; ++column) BlendPixel(source + column * 4, destination + column * 4);
  }
}
