/*
 * Turns a view mode and a display scale into pixel sizes, cutting off fractions after scaling.
 */
#include "JovFilePlayer/lists/still/StillListGeometry.h"

namespace {

constexpr QSize kItemSizes[] = {{240, 180}, {120, 90}, {60, 45}, {40, 30}};

// A mode outside 0 to 3 falls back to 120 x 90, so the table is not read out of range.
QSize BaseSize(INT mode) { return kItemSizes[mode >= 0 && mode <= 3 ? mode : 1]; }

int Scaled(int pixels, float scale) { return static_cast<int>(static_cast<float>(pixels) * scale); }

}  // namespace

QSize StillItemSize(INT mode, float scaleX, float scaleY) {
  const QSize base = BaseSize(mode);
  return QSize(Scaled(base.width(), scaleX), Scaled(base.height(), scaleY));
}

QSize StillIconSpacing(INT mode, float scaleX, float scaleY) {
  const QSize base = BaseSize(mode);
  return QSize(Scaled(base.width(), scaleX) + Scaled(20, scaleX), Scaled(base.height(), scaleY) + Scaled(40, scaleY));
}

QRect StillThumbnailCell(const QRect& item, QSize itemSize) {
  // A 260 wide item with a 240 wide cell leaves 10 pixels on each side.
  return QRect(QPoint(item.left() + (item.width() - itemSize.width()) / 2, item.top() + 4), itemSize);
}

QRect StillCheckBoxSquare(const QRect& cell, float scaleX, float scaleY) {
  return QRect(cell.topLeft(), QSize(static_cast<int>(16 * scaleX), static_cast<int>(16 * scaleY)));
}
