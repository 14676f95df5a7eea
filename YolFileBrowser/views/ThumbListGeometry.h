#pragma once
// The thumbnail list view's row geometry: one row per clip, a header band
// with the marks and the title over a grid of up to twelve thumbnail cells,
// from the tile size, the display scale and the client width.

#include <QRect>

#include "YolFileBrowser/views/ClipMarkRects.h"

struct ThumbListGeometry {
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  QSize tile;  // w x h, one grid cell
  int clientWidth = 0;
  int markSize = 18;  // S

  // Cells that fit in a row's grid, uncapped; grid rows for twelve frames.
  int CellsPerRow() const;
  int GridRows() const;
  int RowHeight() const;
  // Row i in document coordinates and its parts.
  QRect Row(int index) const;
  QRect Inner(const QRect& row) const;
  QRect HeaderBand(const QRect& inner) const;
  QRect GridArea(const QRect& inner) const;
  QRect PlayMark(QPoint innerOrigin) const;
  QRect Star(const QRect& inner) const;
  // Marks 0 to 4 are the labels, 5 the no-label mark.
  QRect LabelMark(const QRect& inner, int mark) const;
  ClipMarkRects Marks(const QRect& inner) const;
  QRect Title(const QRect& inner) const;
  QRect Thumbnail(const QRect& inner) const;
  // The cells drawn in a row, at most twelve; their rectangle and cell n in it.
  int DrawnCells(const QRect& inner) const;
  QRect Grid(const QRect& inner, int cells) const;
  QRect Cell(const QRect& grid, int cells, int cell) const;
};
