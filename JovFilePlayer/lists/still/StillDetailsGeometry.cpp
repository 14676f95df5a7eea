/*
 * Computes rectangles from a cell, a scale and the check box size alone, so that drawing and
 * clicking get the same answer for the same cell.
 */
#include "JovFilePlayer/lists/still/StillDetailsGeometry.h"

#include <algorithm>

#include "JovFilePlayer/lists/still/StillListColumns.h"
#include "JovFilePlayer/lists/still/StillListGeometry.h"

namespace {

constexpr INT kDetailsMode = 3;

int Scaled(int pixels, float scale) { return static_cast<int>(static_cast<float>(pixels) * scale); }

}  // namespace

StillDetailsCellGeometry LayoutStillDetailsCell(const QRect& cell, INT columnId, bool checkBoxes, QSize checkBoxSize,
                                                float scaleX, float scaleY) {
  StillDetailsCellGeometry geometry;
  const int gap = Scaled(4, scaleX);
  if (columnId != kStillColumnThumbnail) {
    geometry.textLeft = cell.left() + gap;
    return geometry;
  }
  int left = cell.left();
  if (checkBoxes) {
    geometry.checkBox =
        QRect(QPoint(left + gap, cell.top() + (cell.height() - checkBoxSize.height()) / 2), checkBoxSize);
    geometry.checkStrip = QRect(left, cell.top(), checkBoxSize.width() + Scaled(8, scaleX), cell.height());
    // QRect::right() is the last pixel inside, hence the 1. For a cell at 0 with a 16 pixel box at
    // scale 1, the box covers 4 to 19 and the thumbnail area starts at 24, where the strip ends.
    left = geometry.checkBox.right() + 1 + gap;
  }
  const QSize thumbnail = StillItemSize(kDetailsMode, scaleX, scaleY);
  const int area = thumbnail.width() + Scaled(8, scaleX);
  geometry.thumbnail = QRect(
      QPoint(left + (area - thumbnail.width()) / 2, cell.top() + (cell.height() - thumbnail.height()) / 2), thumbnail);
  // Continuing that example, the 48 pixel area places the thumbnail at 28 and the text at 72.
  geometry.textLeft = left + area;
  return geometry;
}

int StillDetailsRowHeight(int textHeight, float scaleY) {
  return std::max(StillItemSize(kDetailsMode, 1.0F, scaleY).height() + 2, textHeight + 4);
}
