#pragma once
// The calendar month view's geometry: one block per month, each one client
// area high, with the title band and its calendar button, the weekday row
// and the 7 x 6 day grid; a day cell's picture, number box and count badge.
// Blocks are in document coordinates (block k starts k client heights down).

#include <QRect>

#include "YolFileBrowser/views/calendar/CalendarDates.h"

struct CalendarMonthGeometry {
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  QSize client;

  int TitleHeight() const;
  int WeekdayHeight() const;
  // The view's tile size for the tile base: a cell of a full-client block.
  int TileWidth() const;
  int TileHeight() const;
  QRect Block(int index) const;
  QRect Title(const QRect& block) const;
  // Beside the centred title, clear of the widest title seen.
  QRect Button(const QRect& block, int titleWidthMax) const;
  // Label 0 is Sunday.
  QRect WeekdayLabel(const QRect& block, int weekday) const;
  QRect Grid(const QRect& block) const;
  int CellWidth(const QRect& grid) const { return (grid.width() - 6) / 7; }
  int CellHeight(const QRect& grid) const { return (grid.height() - 5) / 6; }
  QRect Cell(const QRect& grid, int row, int column) const;
  QRect DayCell(const QRect& grid, const CalendarMonth& month, int day) const;
  // The grid's inner lines: k = 1 to 6 between columns, 1 to 5 between rows.
  int SeparatorX(const QRect& grid, int k) const { return grid.x() + k * (CellWidth(grid) + 1) - 1; }
  int SeparatorY(const QRect& grid, int k) const { return grid.y() + k * (CellHeight(grid) + 1) - 1; }
  // The largest 400:225 rectangle centred in the cell.
  static QRect TileIn(const QRect& cell);
  // At the cell's top-left, "36" measured plus the margins.
  QRect DayNumberBox(const QRect& cell, QSize measured36) const;
  // Centred on the cell's bottom edge.
  QRect CountBadge(const QRect& cell, QSize text) const;
  // The scroll position that shows grid row r of block k near the top, or
  // near the bottom of the client area.
  int ScrollToRow(int block, int row, bool nearTop) const;
};
