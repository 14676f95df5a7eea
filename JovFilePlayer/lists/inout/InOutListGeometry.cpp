/*
 * Computes cell rectangles, the icon size and drop positions from its arguments alone, with no
 * state kept. A drag runs through InsertMarkFor, DropTargetOf and RowAfterMove in that order.
 */
#include "JovFilePlayer/lists/inout/InOutListGeometry.h"

#include "JovFilePlayer/lists/inout/InOutListColumns.h"

namespace {

// Truncates: 4 pixels at a scale of 1.3 give 5.
int Scaled(int pixels, float scale) { return static_cast<int>(static_cast<float>(pixels) * scale); }

bool HasThumbnail(INT columnId) {
  return columnId == kInOutColumnIn || columnId == kInOutColumnOut || columnId == kInOutColumnOverlay;
}

}  // namespace

InOutCellGeometry LayoutInOutCell(const QRect& cell, INT columnId, bool checkBoxes, QSize checkBoxSize,
                                  QSize thumbnailSize, float scaleX) {
  InOutCellGeometry geometry;
  const int gap = Scaled(4, scaleX);
  int left = cell.left();
  if (checkBoxes && columnId == kInOutColumnIn) {
    geometry.checkBox =
        QRect(QPoint(cell.left() + gap, cell.top() + (cell.height() - checkBoxSize.height()) / 2), checkBoxSize);
    geometry.checkStrip = QRect(cell.left(), cell.top(), checkBoxSize.width() + Scaled(8, scaleX), cell.height());
    // QRect::right() is the last pixel inside the rectangle, hence the 1 before the gap.
    left = geometry.checkBox.right() + 1 + gap;
  }
  if (!HasThumbnail(columnId)) {
    geometry.textLeft = cell.left() + gap;
    return geometry;
  }
  geometry.thumbnailArea = QRect(left, cell.top(), thumbnailSize.width() + Scaled(8, scaleX), cell.height());
  geometry.thumbnail = QRect(QPoint(left + (geometry.thumbnailArea.width() - thumbnailSize.width()) / 2,
                                    cell.top() + (cell.height() - thumbnailSize.height()) / 2),
                             thumbnailSize);
  geometry.textLeft = geometry.thumbnailArea.right() + 1 + gap;
  return geometry;
}

QSize PlayIconSize(QSize icon, float scaleX, float scaleY) {
  // An empty size also covers a height of 0, which would be a divisor below.
  if (icon.isEmpty()) return {};
  return QSize(
      static_cast<int>(static_cast<float>(icon.width()) * (scaleX * 30.0F) / static_cast<float>(icon.height())),
      static_cast<int>(scaleY * 30.0F));
}

std::optional<InOutInsertMark> InsertMarkFor(int dragged, int hovered, bool below) {
  if (dragged < 0 || hovered < 0) return std::nullopt;
  const int position = below ? hovered + 1 : hovered;
  // Both edges of the dragged row leave it in place: for row 3 these are positions 3 and 4.
  if (position == dragged || position == dragged + 1) return std::nullopt;
  return InOutInsertMark{hovered, below};
}

int DropTargetOf(const InOutInsertMark& mark) { return mark.after ? mark.row + 1 : mark.row; }

// Taking the row out moves later rows up by one: row 1 dropped at position 4 ends at row 3, but
// dropped at 0 it ends at 0.
int RowAfterMove(int dragged, int target) { return target >= dragged ? target - 1 : target; }
