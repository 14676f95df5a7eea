/*
 * Works out where the parts of a full-width clip row lie: a header band with marks and title, and
 * a grid of thumbnail cells beneath it. Row gives the outer rectangle and Inner trims its border;
 * the header and grid methods expect that inner rectangle, not the row. Nothing is stored between
 * calls, so a changed field takes effect at the next call.
 */
#include "YolFileBrowser/views/ThumbListGeometry.h"

#include <algorithm>

#include "YolFileBrowser/thumbnails/ThumbnailGeometry.h"

namespace {

int Trunc(float value) { return static_cast<int>(value); }

float F(int value) { return static_cast<float>(value); }

}  // namespace

int ThumbListGeometry::CellsPerRow() const {
  return tile.width() > 0 ? (clientWidth - 2 * Trunc(10 * scaleX)) / tile.width() : 0;
}

int ThumbListGeometry::GridRows() const {
  const int cells = CellsPerRow();
  // Rounds up: with twelve frames, 5 cells per row need (5 + 11) / 5 = 3 rows. A client too narrow
  // for one cell still counts as one row.
  return cells > 0 ? (cells + kThumbnailCells - 1) / cells : 1;
}

// The 36 is the 6 that Inner trims above and below plus the header's 24. Two grid rows of height
// 90 give 216 at scale 1.
int ThumbListGeometry::RowHeight() const { return Trunc(36 * scaleY + F(GridRows() * tile.height())); }

QRect ThumbListGeometry::Row(int index) const { return {0, index * RowHeight(), clientWidth, RowHeight()}; }

QRect ThumbListGeometry::Inner(const QRect& row) const {
  const int side = Trunc(10 * scaleX);
  const int edge = Trunc(6 * scaleY);
  return row.adjusted(side, edge, -side, -edge);
}

QRect ThumbListGeometry::HeaderBand(const QRect& inner) const {
  return {inner.x(), inner.y(), inner.width(), Trunc(24 * scaleY)};
}

QRect ThumbListGeometry::GridArea(const QRect& inner) const {
  const int top = Trunc(24 * scaleY + F(inner.y()));
  return QRect(QPoint(inner.x(), top), inner.bottomRight());
}

QRect ThumbListGeometry::PlayMark(QPoint origin) const {
  return {Trunc(8 * scaleX + F(origin.x())), Trunc(3 * scaleY + F(origin.y())), markSize, markSize};
}

QRect ThumbListGeometry::Star(const QRect& inner) const {
  const float right = F(inner.x() + inner.width());
  // Seven marks are reserved here, the star and six label marks; the 25 is the five spaces of 5
  // between the labels. With a right edge of 1010, scale 1 and markSize 18, the star starts at 841
  // and label 0 at 869.
  const int left = Trunc(right - (25 * scaleX + F(7 * markSize) + 8 * scaleX) - 10 * scaleX);
  return {left, Trunc(3 * scaleY + F(inner.y())), markSize, markSize};
}

QRect ThumbListGeometry::LabelMark(const QRect& inner, int mark) const {
  const float right = F(inner.x() + inner.width());
  const int base = Trunc(right - (F(6 * markSize) + 25 * scaleX + 8 * scaleX));
  // Measured from the base for each mark, so rounding does not add up along the row.
  const int left = Trunc(F(base) + (F(markSize) + 5 * scaleX) * F(mark));
  return {left, Trunc(3 * scaleY + F(inner.y())), markSize, markSize};
}

ClipMarkRects ThumbListGeometry::Marks(const QRect& inner) const {
  ClipMarkRects marks{PlayMark(inner.topLeft()), Star(inner), {}};
  for (int mark = 0; mark < static_cast<int>(marks.labels.size()); ++mark)
    marks.labels[static_cast<size_t>(mark)] = LabelMark(inner, mark);
  return marks;
}

QRect ThumbListGeometry::Title(const QRect& inner) const {
  const int left = Trunc(F(PlayMark(inner.topLeft()).x() + markSize) + 2 * scaleX);
  const int bottom = Trunc(24 * scaleY + F(inner.y()));
  return {left, inner.y(), Star(inner).x() - left, bottom - inner.y()};
}

QRect ThumbListGeometry::Thumbnail(const QRect& inner) const {
  return {inner.x(), Trunc(30 * scaleY + F(inner.y())), tile.width(), tile.height()};
}

int ThumbListGeometry::DrawnCells(const QRect& inner) const {
  // Capped, unlike CellsPerRow, so a very wide row leaves space at its right.
  return tile.width() > 0 ? std::min(inner.width() / tile.width(), kThumbnailCells) : 0;
}

QRect ThumbListGeometry::Grid(const QRect& inner, int cells) const {
  const int top = Trunc(24 * scaleY + F(inner.y()));
  return {inner.x(), top, cells * tile.width(), inner.y() + inner.height() - top};
}

QRect ThumbListGeometry::Cell(const QRect& grid, int cells, int cell) const {
  // Divides by cells, so it must not be 0, which DrawnCells returns when no tile fits. With 6
  // cells, cell 7 is column 1 of row 1.
  return {grid.x() + cell % cells * tile.width(), grid.y() + cell / cells * tile.height(), tile.width(), tile.height()};
}
