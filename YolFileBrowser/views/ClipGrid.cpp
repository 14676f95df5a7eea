/*
 * Computes tile grid positions in whole rows, from plain numbers and without a window.
 * NavigateGrid and ScrollToShow both rest on the fully visible range, so a partly cut row counts
 * as not visible. Apart from LayoutGrid and NavigateGrid, which check first, the functions need a
 * positive row height, and ScrollToShow positive columns.
 */
#include "YolFileBrowser/views/ClipGrid.h"

#include <algorithm>

GridLayout LayoutGrid(int count, int columns, int rowHeight, int clientWidth, int clientHeight, int scrollBarWidth) {
  if (columns <= 0 || rowHeight <= 0) return {0, 0, 0, 0, 0, 0};
  // Rounds up: 10 tiles in 4 columns give (10 + 3) / 4 = 3 rows.
  const int rows = (count + columns - 1) / columns;
  const int total = rows * rowHeight;
  const int width = std::max(0, total >= clientHeight ? clientWidth - scrollBarWidth : clientWidth);
  // A page is whole rows: height 500 with rows of 120 gives 480, and a line of 24.
  const int pageHeight = clientHeight - clientHeight % rowHeight;
  return {width, total, pageHeight, pageHeight / 20, width / 10, width / 100};
}

int FirstFullyVisible(const GridState& grid) {
  // A cut row is skipped: rows of 100 scrolled by 150 give 249 / 100 = row 2, tile 8 with 4
  // columns.
  return (grid.rowHeight + grid.scrollY - 1) / grid.rowHeight * grid.columns;
}

int LastFullyVisible(const GridState& grid) {
  const int page = grid.clientHeight / grid.rowHeight * grid.columns;
  return std::min(grid.count - 1, page + FirstFullyVisible(grid) - 1);
}

std::optional<int> NavigateGrid(GridKey key, int focus, const GridState& grid) {
  if (grid.count <= 0 || grid.columns <= 0 || grid.rowHeight <= 0) return std::nullopt;
  const int page = grid.clientHeight / grid.rowHeight * grid.columns;
  const int first = FirstFullyVisible(grid);
  const int last = LastFullyVisible(grid);
  int next = focus;
  switch (key) {
    case GridKey::PageUp:
      // The first press goes to the edge of the visible range, the next one a page beyond it.
      next = focus == first ? first - page : first;
      break;
    case GridKey::PageDown:
      next = focus == last ? last + page : last;
      break;
    case GridKey::End:
      next = grid.count - 1;
      break;
    case GridKey::Home:
      next = 0;
      break;
    case GridKey::Left:
      next = focus - 1;
      break;
    case GridKey::Up:
      next = focus - grid.columns;
      break;
    case GridKey::Right:
      next = focus + 1;
      break;
    case GridKey::Down:
      next = focus + grid.columns;
      break;
  }
  return std::clamp(next, 0, grid.count - 1);
}

std::optional<int> ScrollToShow(int index, const GridState& grid) {
  const int row = index / grid.columns;
  if (index < FirstFullyVisible(grid)) return row * grid.rowHeight;
  // Aligns the row's bottom with the client's: row 5 of height 100 in 350 gives 250.
  if (index > LastFullyVisible(grid)) return (row + 1) * grid.rowHeight - grid.clientHeight;
  return std::nullopt;
}
