/*
 * Turns a mask keyword into a kind, a brush and an area, and paints the mosaic itself. Solid masks
 * and the hatch are only described here, for the caller to fill, while PaintMosaic works directly
 * on the image it is given.
 */
#include "JovExEncode/stillcompositor/MaskPaint.h"

#include <QPainter>
#include <algorithm>
#include <cwctype>

namespace {

constexpr int kVideoBlack = 16;
constexpr int kVideoWhite = 235;
constexpr int kVideoGrey = 128;
constexpr int kHatchSize = 8;
constexpr int kMinimumMosaicBlock = 16;

std::wstring Upper(const std::wstring& text) {
  std::wstring upper = text;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return upper;
}

// Wide downward diagonal lines, three pixels wide in each row of an 8 x 8
// tile: red at video levels over dark.
QImage HatchTile() {
  QImage tile(kHatchSize, kHatchSize, QImage::Format_ARGB32);
  const QRgb line = qRgba(kVideoWhite, 0, 0, 255);
  const QRgb ground = qRgba(kVideoBlack, kVideoBlack, kVideoBlack, 255);
  for (int y = 0; y < kHatchSize; ++y)
    for (int x = 0; x < kHatchSize; ++x) {
      // Adding the tile size keeps the remainder from going negative. Offsets 7, 0 and 1 are line,
      // so row 0 colours x 7, 0 and 1, and row 1 moves one to the right; the pattern joins up
      // across tiles.
      const int offset = (x - y + kHatchSize) % kHatchSize;
      tile.setPixel(x, y, offset <= 1 || offset == kHatchSize - 1 ? line : ground);
    }
  return tile;
}

int CeilDiv(int value, int divisor) { return (value + divisor - 1) / divisor; }

}  // namespace

// The whole text must match, brackets included; a stray space makes it Unknown.
OverlayKind MaskKindOf(const std::wstring& keyword) {
  const std::wstring upper = Upper(keyword);
  if (upper == L"<BLACK>") return OverlayKind::Black;
  if (upper == L"<WHITE>") return OverlayKind::White;
  if (upper == L"<GRAY>" || upper == L"<GREY>") return OverlayKind::Grey;
  if (upper == L"<MOSAIC>") return OverlayKind::Mosaic;
  return OverlayKind::Unknown;
}

QBrush MaskBrush(OverlayKind kind, int opacity) {
  // Integer division rounds down: 50 percent gives 127, and 100 gives exactly 255.
  const int alpha = std::clamp(opacity, 0, 100) * 255 / 100;
  switch (kind) {
    case OverlayKind::Black:
      return QBrush(QColor(kVideoBlack, kVideoBlack, kVideoBlack, alpha));
    case OverlayKind::White:
      return QBrush(QColor(kVideoWhite, kVideoWhite, kVideoWhite, alpha));
    case OverlayKind::Grey:
      return QBrush(QColor(kVideoGrey, kVideoGrey, kVideoGrey, alpha));
    case OverlayKind::Unknown:
      return QBrush(HatchTile());
    default:
      return {};
  }
}

// A width of 0 stays 0 and draws nothing. The area may run past the frame, so the drawing side has
// to clip it.
QRect MaskArea(int x, int y, int width, int height, int frameWidth, int frameHeight) {
  return QRect(x == -1 ? 0 : x, y == -1 ? 0 : y, width < 0 ? frameWidth : width, height < 0 ? frameHeight : height);
}

// Rounds the thirtieth up: 1080 lines give 36, while 480 give 16.
int MosaicBlock(int frameHeight) { return std::max(kMinimumMosaicBlock, (frameHeight + 29) / 30); }

void PaintMosaic(QImage& image, const QRect& area) {
  const QRect inside = area.intersected(image.rect());
  if (inside.isEmpty()) return;
  const int block = MosaicBlock(image.height());
  // Smooth shrinking mixes the pixels under each block. A 100 x 72 area with blocks of 36 becomes
  // 3 x 2 pixels, of which 2 x 2 are drawn back over the whole area.
  const QImage small = image.copy(inside).scaled(CeilDiv(inside.width(), block), CeilDiv(inside.height(), block),
                                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Whole blocks only are drawn back; an area narrower than a block still
  // becomes one block, so nothing of it stays readable.
  const QRect blocks(0, 0, std::max(1, inside.width() / block), std::max(1, inside.height() / block));
  QPainter painter(&image);
  // Source mode replaces the pixels instead of blending over them, and without smoothing the
  // enlarged blocks keep hard edges.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(inside, small, blocks);
}
