/*
 * Lays out the icon view's tiles. RecalcIcons must run first, and again when thumbnail or scale
 * changes, because the band, the marks and the tile height build on its iconSize and gap. Columns
 * and TileWidth share out the client width, Tile places an index, and the other rectangles are
 * offsets within that tile.
 */
#include "YolFileBrowser/views/IconViewGeometry.h"

#include <algorithm>

namespace {

int Trunc(float value) { return static_cast<int>(value); }

}  // namespace

void IconViewGeometry::RecalcIcons() {
  iconSize = Trunc(14 * scaleX);
  gap = Trunc(5 * scaleX);
  const float room = static_cast<float>(thumbnail.width() + 2 * GetTileMargin());
  for (;;) {
    // Eight icons: type, star and six label boxes. At scale 1 that is 112 + 30 + 16 + 25 = 183; a
    // 120 wide thumbnail has room for 160, so the icons shrink to 11 (159).
    const float needed = static_cast<float>(8 * iconSize) + 2 * (15 * scaleX) +
                         2 * (3 * scaleX + static_cast<float>(gap)) + static_cast<float>(5 * gap);
    if (room > needed) break;
    if (static_cast<float>(iconSize) > 10 * scaleX)
      iconSize = Trunc(static_cast<float>(iconSize) - scaleX);
    else if (gap > 0)
      gap = Trunc(static_cast<float>(gap) - scaleX);
    else
      break;
  }
}

int IconViewGeometry::GetTileMargin() const { return Trunc(20 * scaleX); }

// At least one column, so TileWidth and Tile never divide by zero. At scale 1, a 160 wide
// thumbnail needs 200: a client of 1100 gives 5 columns, each widened to 220.
int IconViewGeometry::Columns() const {
  return std::max(1, clientWidth / std::max(1, thumbnail.width() + 2 * GetTileMargin()));
}

int IconViewGeometry::TileWidth() const { return clientWidth / Columns(); }

int IconViewGeometry::BandHeight() const { return Trunc(static_cast<float>(iconSize) + 28 * scaleY); }

int IconViewGeometry::TextHeight() const {
  float height = 0;
  // Cut after each line, not once at the end: at scaleY 1.33 two lines give 52, not 53.
  for (int line = 0; line < std::min(textLines, 4); ++line) height = static_cast<float>(Trunc(height + 20 * scaleY));
  return static_cast<int>(height);
}

int IconViewGeometry::TileHeight() const {
  // The 36 is the 16 above the text in FirstTextTop plus the 20 that ClipArea leaves at the
  // bottom; change them together.
  return Trunc(36 * scaleY + static_cast<float>(BandHeight() + thumbnail.height()) + static_cast<float>(TextHeight()));
}

QRect IconViewGeometry::Tile(int index) const {
  const int columns = Columns();
  return {index % columns * TileWidth(), index / columns * TileHeight(), TileWidth(), TileHeight()};
}

QRect IconViewGeometry::GetTypeIconRect(QPoint origin) const {
  return {Trunc(static_cast<float>(origin.x()) + 15 * scaleX), Trunc(static_cast<float>(origin.y()) + 12 * scaleY),
          iconSize, iconSize};
}

QRect IconViewGeometry::GetFavoriteIconRect(const QRect& tile) const {
  const float right = static_cast<float>(tile.x() + tile.width());
  // Counted from the right edge. At scale 1 in a 200 wide tile at x 0, the labels start at 76 and
  // the star at 54.
  const int x = Trunc(right - static_cast<float>(6 * iconSize + 5 * gap) - 15 * scaleX -
                      (3 * scaleX + static_cast<float>(iconSize + gap)));
  return {x, GetTypeIconRect(tile.topLeft()).y(), iconSize, iconSize};
}

QRect IconViewGeometry::GetLabelBoxRect(const QRect& tile, int box) const {
  const float right = static_cast<float>(tile.x() + tile.width());
  const int x = Trunc(right - static_cast<float>(6 * iconSize + 5 * gap) - 15 * scaleX) + box * (iconSize + gap);
  return {x, GetTypeIconRect(tile.topLeft()).y(), iconSize, iconSize};
}

ClipMarkRects IconViewGeometry::Marks(const QRect& tile) const {
  ClipMarkRects marks{GetTypeIconRect(tile.topLeft()), GetFavoriteIconRect(tile), {}};
  for (int box = 0; box < static_cast<int>(marks.labels.size()); ++box)
    marks.labels[static_cast<size_t>(box)] = GetLabelBoxRect(tile, box);
  return marks;
}

QRect IconViewGeometry::Thumbnail(const QRect& tile) const {
  return {tile.x() + (tile.width() - thumbnail.width()) / 2, tile.y() + BandHeight(), thumbnail.width(),
          thumbnail.height()};
}

QRect IconViewGeometry::ClipArea(const QRect& tile) const {
  const int side = (tile.width() - thumbnail.width()) / 2;
  const int top = tile.y() + BandHeight();
  const int bottom = tile.y() + tile.height() - Trunc(20 * scaleY);
  // QRect's two-point form includes both corners, hence the - 1.
  return QRect(QPoint(tile.x() + side, top), QPoint(tile.x() + tile.width() - side - 1, bottom - 1));
}

int IconViewGeometry::FirstTextTop(const QRect& tile) const {
  return Trunc(static_cast<float>(tile.y() + BandHeight() + thumbnail.height()) + 16 * scaleY);
}

QRect AspectFit(const QRect& rect, QSize source) {
  if (source.width() <= 0 || source.height() <= 0) return rect;
  const int w = rect.width();
  const int h = rect.height();
  // Compares shapes by cross-multiplying, in 64 bits against overflow. A 160 x 90 source in 100 x
  // 100 gives 16000 > 9000: full width, height 56, moved down 22.
  if (static_cast<long long>(h) * source.width() > static_cast<long long>(w) * source.height()) {
    const int height = static_cast<int>(static_cast<long long>(w) * source.height() / source.width());
    return {rect.x(), rect.y() + (h - height) / 2, w, height};
  }
  const int width = static_cast<int>(static_cast<long long>(h) * source.width() / source.height());
  return {rect.x() + (w - width) / 2, rect.y(), width, h};
}
