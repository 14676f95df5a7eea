#pragma once
// The icon view's tile geometry: tile and band sizes, the icon band's
// hot-spots, the thumbnail and the clip area, from the thumbnail size, the
// display scale and the client width.

#include <QRect>

#include "YolFileBrowser/views/ClipMarkRects.h"

struct IconViewGeometry {
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  QSize thumbnail;    // tw x th
  int iconSize = 14;  // S
  int gap = 5;        // G
  int textLines = 2;  // display items that are not -1, at most four
  int clientWidth = 0;

  // Shrinks the icons, then the gaps, until the icon band fits the tile.
  void RecalcIcons();
  int GetTileMargin() const;
  int Columns() const;
  int TileWidth() const;
  int BandHeight() const;
  int TextHeight() const;
  int TileHeight() const;
  // Tile k in document coordinates.
  QRect Tile(int index) const;
  QRect GetTypeIconRect(QPoint tileOrigin) const;
  QRect GetFavoriteIconRect(const QRect& tile) const;
  // Boxes 0 to 4 are the labels, 5 the no-label box.
  QRect GetLabelBoxRect(const QRect& tile, int box) const;
  ClipMarkRects Marks(const QRect& tile) const;
  QRect Thumbnail(const QRect& tile) const;
  QRect ClipArea(const QRect& tile) const;
  int FirstTextTop(const QRect& tile) const;
};

// The rectangle shrunk to the source's shape, centred.
QRect AspectFit(const QRect& rect, QSize source);
