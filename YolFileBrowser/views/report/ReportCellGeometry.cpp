/*
 * Pure calculations shared by painting, hit testing and column sizing, so that a cell is measured
 * the same way wherever it is used. They keep no state and work in whole pixels, with fractions
 * cut off.
 */
#include "YolFileBrowser/views/report/ReportCellGeometry.h"

#include <algorithm>

#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "common/time/CivilDate.h"

std::array<QRect, 6> LabelBoxes(const QRect& cell) {
  // A 100 x 20 cell gives boxes 16 wide, a 200 x 20 cell boxes 20 wide with the rest left empty.
  const int side = std::min(cell.width() / 6, cell.height());
  std::array<QRect, 6> boxes;
  for (int i = 0; i < 6; ++i)
    boxes[static_cast<size_t>(i)] = QRect(cell.left() + i * side, cell.top(), side, cell.height());
  return boxes;
}

QRect StarBox(const QRect& cell) {
  return {cell.left(), cell.top(), std::min(cell.width(), cell.height()), cell.height()};
}

// Height 45 gives width 80. The cell's own width is not a limit.
QRect ThumbnailBox(const QRect& cell) { return {cell.left(), cell.top(), cell.height() * 400 / 225, cell.height()}; }

QRect BoxInside(const QRect& box, float scaleX, float scaleY) {
  const int dx = static_cast<int>(scaleX);
  const int dy = static_cast<int>(scaleY);
  return box.adjusted(dx, dy, -dx, -dy);
}

QColor PaledColour(QColor colour) {
  // Pure red becomes (255, 192, 192).
  return {std::min(colour.red() + 192, 255), std::min(colour.green() + 192, 255), std::min(colour.blue() + 192, 255)};
}

QColor RowColour(bool selected, bool listFocused, int row) {
  if (selected) return listFocused ? QColor(51, 153, 255) : QColor(192, 192, 192);
  return row % 2 != 0 ? QColor(239, 239, 239) : QColor(247, 247, 247);
}

int AutoSizeWidth(int columnId, int rowHeight, int widestText, bool firstListColumn, float scaleX) {
  // Row height 24 gives h = 20: 120 for the labels, 35 for the thumbnail.
  const int h = rowHeight - 4;
  int content = widestText;
  if (columnId == kColumnColorLabel)
    content = h * 6;
  else if (columnId == kColumnFavoriteLabel)
    content = h;
  else if (columnId == kColumnThumbnail)
    content = h * 400 / 225;
  const float width = static_cast<float>(content + (firstListColumn ? 4 : 0)) + 8.0f * scaleX;
  return std::max(0, static_cast<int>(width));
}

bool IsRecentRecording(const SYSTEMTIME& recorded, const SYSTEMTIME& now, int periodDays) {
  const auto from = civil::MillisecondsSince1601(recorded);
  const auto to = civil::MillisecondsSince1601(now);
  if (!from || !to) return false;
  // Widened first, since 25 days in milliseconds already exceed 32 bits. A recording dated after
  // now gives a negative age and counts as recent.
  return *to - *from < static_cast<std::int64_t>(periodDays) * 86'400'000;
}
