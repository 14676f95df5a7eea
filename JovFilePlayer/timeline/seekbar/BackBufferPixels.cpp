/*
 * Each operation is a function from an old pixel to a new one, which ForEachPixel applies in place
 * to the part of the rectangle inside the image. Rows are read as QRgb, so the image must have 32
 * bits a pixel.
 */
#include "JovFilePlayer/timeline/seekbar/BackBufferPixels.h"

namespace {

template <typename Change>
void ForEachPixel(QImage& image, const QRect& rect, Change change) {
  const QRect clipped = rect.intersected(image.rect());
  if (clipped.isEmpty()) return;
  // One detach check for the rectangle, not one per row.
  uchar* const bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
    for (int x = clipped.left(); x <= clipped.right(); ++x) row[x] = change(row[x]);
  }
}

// v / 255 rounded, for v up to 255 x 255, without a division per channel.
unsigned Div255(unsigned v) {
  // For v = 255 x 128 = 32640 the sum is 32768, and (32768 + 128) >> 8 gives 128.
  v += 128;
  return (v + (v >> 8)) >> 8;
}

}  // namespace

void BlendRect(QImage& image, const QRect& rect, const QColor& colour) {
  const unsigned alpha = static_cast<unsigned>(colour.alpha());
  const unsigned keep = 255 - alpha;
  // Multiplied once for the whole rectangle. As alpha and keep add up to 255, each channel's sum
  // stays within Div255's range.
  const unsigned red = static_cast<unsigned>(colour.red()) * alpha;
  const unsigned green = static_cast<unsigned>(colour.green()) * alpha;
  const unsigned blue = static_cast<unsigned>(colour.blue()) * alpha;
  ForEachPixel(image, rect, [&](QRgb pixel) {
    const unsigned r = Div255(red + static_cast<unsigned>(qRed(pixel)) * keep);
    const unsigned g = Div255(green + static_cast<unsigned>(qGreen(pixel)) * keep);
    const unsigned b = Div255(blue + static_cast<unsigned>(qBlue(pixel)) * keep);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
  });
}

void FillRect(QImage& image, const QRect& rect, const QColor& colour) {
  // rgb() ignores the colour's alpha and returns an opaque value.
  const QRgb value = colour.rgb();
  ForEachPixel(image, rect, [value](QRgb) { return value; });
}

void InvertRect(QImage& image, const QRect& rect) {
  // The mask spares the alpha byte, and inverting twice restores the pixel.
  ForEachPixel(image, rect, [](QRgb pixel) { return pixel ^ 0x00FFFFFFu; });
}
