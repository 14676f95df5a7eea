/*
 * Computes where a picture lies in the drawing area by comparing the display shapes of output and
 * picture, then insetting two opposite sides equally. All arithmetic is on integers and rounds
 * down.
 */
#include "JovFilePlayer/dialogs/mask/MaskEditGeometry.h"

namespace {

using Wide = __int128;

void SquareWhenUnknown(LONG& x, LONG& y) {
  // One bad term replaces both, so 0:5 becomes 1:1 and not 1:5.
  if (x <= 0 || y <= 0) x = y = 1;
}

}  // namespace

PictureShape ShapeOf(IRovaVideoInfo& format) {
  const UINT64 aspect = format.GetPixelAspectRatio();
  PictureShape shape{format.GetWidth(), format.GetHeight(), RovaPairFirst(aspect), RovaPairSecond(aspect)};
  SquareWhenUnknown(shape.aspectX, shape.aspectY);
  return shape;
}

std::optional<RECT> MaskPictureArea(SIZE draw, const PictureShape& preview, const PictureShape& video) {
  if (draw.cx <= 0 || draw.cy <= 0 || preview.width <= 0 || preview.height <= 0 || video.width <= 0 ||
      video.height <= 0)
    return std::nullopt;
  PictureShape p = preview;
  PictureShape v = video;
  SquareWhenUnknown(p.aspectX, p.aspectY);
  SquareWhenUnknown(v.aspectX, v.aspectY);
  // The aspect ratios are compared by cross-multiplication, without division. Four factors can
  // exceed 64 bits, hence the wide type.
  const Wide wideSide = Wide{p.width} * p.aspectX * v.aspectY * v.height;
  const Wide tallSide = Wide{p.height} * v.width * p.aspectY * v.aspectX;
  RECT area{0, 0, draw.cx, draw.cy};
  if (wideSide < tallSide) {
    // Relatively wider than the output: bands above and below.
    const Wide shown = wideSide / (Wide{v.width} * p.aspectY * v.aspectX);
    const Wide inset = (p.height - shown) / 2 * draw.cy / p.height;
    area.top += static_cast<LONG>(inset);
    area.bottom -= static_cast<LONG>(inset);
  } else {
    // A 1440 x 1080 picture in a 1920 x 1080 output, all square pixels, shows 1440 wide. The inset
    // is 240, or 120 in a 960 wide drawing area, leaving 120 to 840.
    const Wide shown = Wide{p.height} * p.aspectY * v.aspectX * v.width / (Wide{v.height} * p.aspectX * v.aspectY);
    const Wide inset = (p.width - shown) / 2 * draw.cx / p.width;
    area.left += static_cast<LONG>(inset);
    area.right -= static_cast<LONG>(inset);
  }
  return area;
}
