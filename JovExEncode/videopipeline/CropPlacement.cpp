/*
 * Works out in whole pixels where a crop lands in its frame and which part of it shows. The calls
 * build on each other: CropRectInFrame checks the rectangle, CropPlacement places it by fit, and
 * VisibleCrop clips the placement and maps the clipped part back into the crop. The arithmetic is
 * in INT64 and divides after multiplying, so fractions are dropped late.
 */
#include "JovExEncode/videopipeline/CropPlacement.h"

#include <algorithm>

namespace {

// With 1:1 pixels, an 800x600 crop in a 1920x1080 frame becomes 1080 * 800 / 600 = 1440 wide and
// starts at x 240.
PixelRect FullHeight(const PixelRect& crop, INT64 W, INT64 H, INT64 ax, INT64 ay) {
  const INT64 width = ay * H * crop.width / crop.height / ax;
  return {(W - width) / 2, 0, width, H};
}

// The same crop at full width is 1440 high and starts at y -180, outside the frame.
PixelRect FullWidth(const PixelRect& crop, INT64 W, INT64 H, INT64 ax, INT64 ay) {
  const INT64 height = ax * W * crop.height / crop.width / ay;
  return {0, (H - height) / 2, W, height};
}

// Rounds down for negative values as well: 3 gives 2 and -3 gives -4.
INT64 Even(INT64 value) { return value - (value % 2 + 2) % 2; }

// [first, last) rounded outward to even positions, within 0..limit.
void EvenSpan(INT64& first, INT64& last, INT64 limit) {
  // A span of 5 to 9 becomes 4 to 10, so no wanted pixel is lost.
  first = std::max<INT64>(Even(first), 0);
  last = std::min<INT64>(Even(last + 1), limit);
}

}  // namespace

std::optional<PixelRect> CropRectInFrame(const EncodeCropRect& crop, INT width, INT height) {
  if (width < 1 || height < 1) return std::nullopt;
  if (crop.left < 0 || crop.top < 0 || crop.right > width || crop.bottom > height) return std::nullopt;
  if (crop.left >= crop.right || crop.top >= crop.bottom) return std::nullopt;
  return PixelRect{crop.left, crop.top, crop.right - crop.left, crop.bottom - crop.top};
}

PixelRect CropPlacement(const PixelRect& crop, INT fit, INT width, INT height, INT pixelX, INT pixelY) {
  if (pixelX < 1 || pixelY < 1) return {};
  const INT64 W = width, H = height, ax = pixelX, ay = pixelY;
  // Compares the aspect ratios by cross-multiplying, without division. For 800x600 in 1920x1080 it
  // is 1152000 against 864000, so the frame is the wider one and fit 1 takes the full height.
  const bool wide = ax * W * crop.height >= ay * H * crop.width;
  switch (fit) {
    case 1:
      return wide ? FullHeight(crop, W, H, ax, ay) : FullWidth(crop, W, H, ax, ay);
    case 2:
      return wide ? FullWidth(crop, W, H, ax, ay) : FullHeight(crop, W, H, ax, ay);
    case 3:
      return FullWidth(crop, W, H, ax, ay);
    case 4:
      return FullHeight(crop, W, H, ax, ay);
    case 5:
      return {0, 0, W, H};
    default:
      return crop;
  }
}

CropCopy VisibleCrop(const PixelRect& crop, const PixelRect& placement, INT width, INT height) {
  if (crop.Empty() || placement.Empty()) return {};
  INT64 left = std::max<INT64>(placement.x, 0), right = std::min<INT64>(placement.x + placement.width, width);
  INT64 top = std::max<INT64>(placement.y, 0), bottom = std::min<INT64>(placement.y + placement.height, height);
  if (right <= left || bottom <= top) return {};
  // The destination is rounded before the source is derived from it, so that the source matches
  // the pixels really written.
  EvenSpan(left, right, width);
  EvenSpan(top, bottom, height);
  // The crop's share of what shows, at the placement's scale.
  INT64 sourceLeft = crop.x + (left - placement.x) * crop.width / placement.width;
  INT64 sourceRight = crop.x + (right - placement.x) * crop.width / placement.width;
  // With an 800x600 crop at y 50 placed at y -180 and 1440 high in a 1080 frame, the source runs
  // from 50 + 180 * 600 / 1440 = 125 to 575, then is rounded to 124 to 576.
  INT64 sourceTop = crop.y + (top - placement.y) * crop.height / placement.height;
  INT64 sourceBottom = crop.y + (bottom - placement.y) * crop.height / placement.height;
  EvenSpan(sourceLeft, sourceRight, width);
  EvenSpan(sourceTop, sourceBottom, height);
  CropCopy copy{{sourceLeft, sourceTop, sourceRight - sourceLeft, sourceBottom - sourceTop},
                {left, top, right - left, bottom - top}};
  if (copy.source.Empty() || copy.destination.Empty()) return {};
  return copy;
}
