#pragma once
// The canvas a WebP animation is composed on: BGRA rows that frames are
// copied or alpha-blended onto, and whose rectangles are cleared to
// transparent black where the format asks for its background.

#include <vector>

#include "RovaReader/stills/StillFrameDelivery.h"
#include "platform/win/Types.h"

struct CanvasRect {
  INT x;
  INT y;
  INT width;
  INT height;
};

class WebpCanvas {
 public:
  WebpCanvas(INT width, INT height)
      : width_(width),
        height_(height),
        pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 + kStillReadPadding) {}

  INT Width() const { return width_; }
  INT Height() const { return height_; }
  INT Pitch() const { return width_ * 4; }
  const BYTE* Pixels() const { return pixels_.data(); }

  void Clear();
  // Clears the part of rect that lies on the canvas.
  void ClearRect(const CanvasRect& rect);
  // Puts a frame's BGRA rows (width × 4 bytes each) at rect, replacing what
  // is there or blended over it as libwebp blends un-premultiplied colours.
  // The part outside the canvas is left out.
  void Draw(const BYTE* frame, const CanvasRect& rect, bool blend);

 private:
  // rect cut to the canvas; empty when it misses it.
  CanvasRect Clip(const CanvasRect& rect) const;

  INT width_;
  INT height_;
  std::vector<BYTE> pixels_;
};
