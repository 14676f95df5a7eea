/*
 * Lays out each month as a block as high as the client area, with a title band, a weekday row and
 * a grid of seven columns by six rows. The rectangle from Block is cut up by Title, Button,
 * WeekdayLabel and Grid; the grid is cut into cells, and a cell holds the picture, number box and
 * badge. One pixel between neighbouring cells is left for the separator lines. ScrollToRow repeats
 * the height arithmetic of Grid and CellHeight, so these must change together.
 */
#include "YolFileBrowser/views/calendar/CalendarMonthGeometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

int Trunc(float value) { return static_cast<int>(value); }

float F(int value) { return static_cast<float>(value); }

}  // namespace

int CalendarMonthGeometry::TitleHeight() const { return Trunc(60 * scaleY); }

int CalendarMonthGeometry::WeekdayHeight() const { return Trunc(20 * scaleY); }

int CalendarMonthGeometry::TileWidth() const { return (client.width() - 6) / 7; }

int CalendarMonthGeometry::TileHeight() const { return (client.height() - WeekdayHeight() - TitleHeight() - 5) / 6; }

QRect CalendarMonthGeometry::Block(int index) const {
  return {0, index * client.height(), client.width(), client.height()};
}

QRect CalendarMonthGeometry::Title(const QRect& block) const {
  return {block.x(), block.y(), block.width(), TitleHeight()};
}

QRect CalendarMonthGeometry::Button(const QRect& block, int titleWidthMax) const {
  // The title is centred, so its right end lies at half the sum of both widths: a 200 pixel title
  // in an 800 pixel block ends at 500, and at scale 1 the button starts at 520.
  const int left = Trunc(F((titleWidthMax + block.width()) / 2 + block.x()) + 20 * scaleX);
  const int top = Trunc((F(TitleHeight()) - 16 * scaleY) * 0.5f + F(block.y()));
  return {left, top, Trunc(16 * scaleX), Trunc(16 * scaleY)};
}

QRect CalendarMonthGeometry::WeekdayLabel(const QRect& block, int weekday) const {
  const int left = Trunc(F(block.x()) + 20 * scaleX);
  const int right = Trunc(F(block.x() + block.width()) - 20 * scaleX);
  const int width = (right - left) / 7;
  return {left + weekday * width, block.y() + TitleHeight(), width, WeekdayHeight()};
}

QRect CalendarMonthGeometry::Grid(const QRect& block) const {
  const int left = Trunc(F(block.x()) + 20 * scaleX);
  const int top = block.y() + WeekdayHeight() + TitleHeight();
  const int right = Trunc(F(block.x() + block.width()) - 20 * scaleX);
  const int bottom = Trunc(F(block.y() + block.height()) - 10 * scaleY);
  return {left, top, right - left, bottom - top};
}

QRect CalendarMonthGeometry::Cell(const QRect& grid, int row, int column) const {
  return {grid.x() + column * (CellWidth(grid) + 1), grid.y() + row * (CellHeight(grid) + 1), CellWidth(grid),
          CellHeight(grid)};
}

QRect CalendarMonthGeometry::DayCell(const QRect& grid, const CalendarMonth& month, int day) const {
  const int cell = month.CellOf(day);
  // With the 1st on a Wednesday, day 15 is cell 3 + 14 = 17, which is row 2, column 3.
  return Cell(grid, cell / 7, cell % 7);
}

QRect CalendarMonthGeometry::TileIn(const QRect& cell) {
  const int w = cell.width();
  const int h = cell.height();
  // Compares the proportions by cross-multiplying, which avoids rounding. A 107 x 80 cell has
  // 32000 > 24075, so the width is the limit and the tile is 107 x 60.
  const QSize tile = h * 400 > w * 225 ? QSize(w, w * 225 / 400) : QSize(h * 400 / 225, h);
  return {cell.x() + (w - tile.width()) / 2, cell.y() + (h - tile.height()) / 2, tile.width(), tile.height()};
}

QRect CalendarMonthGeometry::DayNumberBox(const QRect& cell, QSize measured36) const {
  return {cell.x(), cell.y(), Trunc(F(measured36.width()) + 14 * scaleX), Trunc(F(measured36.height()) + 12 * scaleY)};
}

QRect CalendarMonthGeometry::CountBadge(const QRect& cell, QSize text) const {
  const int width = text.width() + Trunc(18 * scaleX);
  const int height = text.height() + Trunc(10 * scaleY);
  return {cell.x() + (cell.width() - width) / 2, cell.y() + cell.height() - height, width, height};
}

int CalendarMonthGeometry::ScrollToRow(int block, int row, bool nearTop) const {
  const int header = WeekdayHeight() + TitleHeight();
  const int rowHeight = (Trunc(F(client.height() - header) - 10 * scaleY) - 5) / 6;
  // Widened before multiplying, because a far block times the client height can exceed an int.
  const std::int64_t blockTop = std::int64_t{block} * client.height();
  // In double, which holds every position exactly, truncated after the margin is added.
  const double margin = 8.0 * static_cast<double>(scaleY);
  // Near the top, rows after the first also show the separator line above them, hence the extra 1.
  // At scale 1 and client height 600 the header is 80 and a row 84, so row 2 of block 0 gives 80 +
  // 170 - 1 - 8 = 241. Near the bottom the same row gives -258, which the clamp turns into 0.
  const double position =
      nearTop ? static_cast<double>(blockTop + header + row * (rowHeight + 1) - (row > 0 ? 1 : 0)) - margin
              : static_cast<double>(blockTop + header + (row + 1) * rowHeight + row - client.height()) + margin;
  return static_cast<int>(std::clamp(position, 0.0, static_cast<double>(std::numeric_limits<int>::max())));
}
