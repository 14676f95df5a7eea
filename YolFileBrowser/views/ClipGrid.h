#pragma once
// The arithmetic of the tile views' grid: the scroll extent and page of a
// layout, keyboard navigation over the tiles, and the scroll that brings a
// tile into view.

#include <optional>

enum class GridKey { PageUp, PageDown, End, Home, Left, Up, Right, Down };

struct GridState {
  int count;
  int columns;
  int rowHeight;
  int clientHeight;
  int scrollY;
};

struct GridLayout {
  int width;
  int height;
  int pageHeight;
  int lineHeight;
  int pageWidth;
  int lineWidth;
};

// The layout of count tiles; the width leaves room for a vertical scroll
// bar when the rows do not fit the client height.
GridLayout LayoutGrid(int count, int columns, int rowHeight, int clientWidth, int clientHeight, int scrollBarWidth);

// The first and last fully visible tiles.
int FirstFullyVisible(const GridState& grid);
int LastFullyVisible(const GridState& grid);

// The new focus for the key from focus, clamped to the list; none for an
// empty list.
std::optional<int> NavigateGrid(GridKey key, int focus, const GridState& grid);

// The scroll position that shows the tile, none when it is fully visible.
std::optional<int> ScrollToShow(int index, const GridState& grid);
