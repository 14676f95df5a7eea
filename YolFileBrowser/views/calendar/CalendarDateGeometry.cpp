/*
 * Computes the day view's layout from a few inputs and holds no results, so a changed width or
 * scale shows in the next call. Columns sets the tile width and the number of rows, rows and tile
 * height set the band heights, and BandTops adds these up to place the groups. The key and scroll
 * functions use the same columns and bands, so focus moves and scroll positions match the drawn
 * tiles. Scaled lengths are cut to whole pixels.
 */
#include "YolFileBrowser/views/calendar/CalendarDateGeometry.h"

#include <algorithm>

namespace {

int Trunc(float value) { return static_cast<int>(value); }

float F(int value) { return static_cast<float>(value); }

}  // namespace

int CalendarDateGeometry::GetTileMargin() const { return Trunc(2 * scaleX); }

int CalendarDateGeometry::Columns() const {
  // Both limits keep divisors above zero, here and in the callers. A width of 1000 with thumbnails
  // 160 wide at scale 1 gives 1000 / 164 = 6 columns; tiles are then 166 wide and 4 pixels stay
  // free at the right.
  return std::max(1, clientWidth / std::max(1, thumbnail.width() + 2 * GetTileMargin()));
}

int CalendarDateGeometry::TileWidth() const { return clientWidth / Columns(); }

int CalendarDateGeometry::GetThumbnailTopMargin() const { return Trunc(4 * scaleY); }

int CalendarDateGeometry::TileHeight() const {
  float lines = 0;
  // The sum is cut after each line, not once at the end: at scale 1.33 two lines take 26, then 52
  // pixels, where a single cut would give 53.
  for (int line = 0; line < std::min(textLines, 4); ++line) lines = F(Trunc(lines + 20 * scaleY));
  return Trunc(24 * scaleY + F(GetThumbnailTopMargin() + thumbnail.height()) + lines);
}

int CalendarDateGeometry::HeaderHeight() const { return Trunc(50 * scaleY); }

int CalendarDateGeometry::BandHeight(int count) const {
  // Rounds the rows up: 7 clips in 3 columns need (7 + 2) / 3 = 3 rows. A count of zero leaves the
  // header alone.
  return HeaderHeight() + (count + Columns() - 1) / Columns() * TileHeight();
}

std::vector<int> CalendarDateGeometry::BandTops(const std::vector<int>& counts) const {
  std::vector<int> tops{0};
  for (const int count : counts) tops.push_back(tops.back() + BandHeight(count));
  return tops;
}

QRect CalendarDateGeometry::Tile(int bandTop, int position) const {
  return {position % Columns() * TileWidth(), bandTop + HeaderHeight() + position / Columns() * TileHeight(),
          TileWidth(), TileHeight()};
}

QRect CalendarDateGeometry::Header(int bandTop) const {
  const int left = Trunc(15 * scaleX);
  const int right = Trunc(F(clientWidth) - 15 * scaleX);
  return {left, bandTop, right - left, HeaderHeight()};
}

QRect CalendarDateGeometry::Thumbnail(const QRect& tile) const {
  return {tile.x() + (tile.width() - thumbnail.width()) / 2, tile.y() + GetThumbnailTopMargin(), thumbnail.width(),
          thumbnail.height()};
}

QRect CalendarDateGeometry::HitRect(const QRect& tile) const {
  // Halving drops an odd pixel, which stays in the hit area: a tile 167 wide with a thumbnail of
  // 160 has sides of 3 and a hit width of 161.
  const int side = (tile.width() - thumbnail.width()) / 2;
  return {tile.x() + side, tile.y(), tile.width() - 2 * side, tile.height()};
}

QRect CalendarDateGeometry::TimeBadge(const QRect& tile, QSize text) const {
  const int width = Trunc(F(text.width()) + 18 * scaleX);
  const int height = Trunc(F(text.height()) + 10 * scaleY);
  const QRect picture = Thumbnail(tile);
  // The badge is centred on the tile and its lower edge meets that of the picture.
  return {tile.x() + (tile.width() - width) / 2, picture.y() + picture.height() - height, width, height};
}

QRect CalendarDateGeometry::FieldArea(const QRect& tile) const {
  const int left = Trunc(F(tile.x()) + 15 * scaleX);
  const int right = Trunc(F(tile.x() + tile.width()) - 15 * scaleX);
  const int top = Trunc(F(tile.y() + GetThumbnailTopMargin() + thumbnail.height()) + 12 * scaleY);
  return {left, top, right - left, tile.y() + tile.height() - top};
}

// The bound on the group count keeps the extra last entry of firsts out of the search. An index
// before the first group gives group 0.
int DayGroups::GroupOf(int index) const {
  int group = 0;
  while (group + 1 < Count() && firsts[static_cast<size_t>(group + 1)] <= index) ++group;
  return group;
}

std::optional<int> DateViewKeyTarget(GridKey key, int focus, const DayGroups& groups, int columns, int clipCount) {
  if (clipCount <= 0 || groups.Count() == 0 || columns <= 0) return std::nullopt;
  const int last = clipCount - 1;
  const int group = groups.GroupOf(focus);
  const auto first = [&](int g) { return groups.firsts[static_cast<size_t>(g)]; };
  const auto count = [&](int g) { return groups.counts[static_cast<size_t>(g)]; };
  // The column counts from the group's own first clip, since each group starts a new row.
  const int column = (focus - first(group)) % columns;
  int target = focus;
  switch (key) {
    case GridKey::PageUp:
      target = group > 0 ? first(group - 1) : 0;
      break;
    case GridKey::PageDown:
      target = group + 1 < groups.Count() ? first(group + 1) : last;
      break;
    case GridKey::Home:
      target = 0;
      break;
    case GridKey::End:
      target = last;
      break;
    case GridKey::Left:
      target = focus - 1;
      break;
    case GridKey::Right:
      target = focus + 1;
      break;
    case GridKey::Up:
      target = std::max(focus - columns, 0);
      // Leaving the group upwards lands in the last row of the group above, in the same column or
      // on its last clip if that row is shorter. With 3 columns and groups starting at 0 and 7,
      // focus 8 is in column 1; row 2 above would give 7, so the target is 6.
      if (target < first(group) && group > 0) {
        const int above = group - 1;
        const int lastRow = (count(above) - 1) / columns;
        target = std::min(first(above) + lastRow * columns + column, first(above) + count(above) - 1);
      }
      break;
    case GridKey::Down:
      target = std::min(focus + columns, last);
      // Leaving the group downwards keeps the column in the first row below, limited to that
      // group's last clip. With the same groups, 6 in column 0 goes to 7. In the last group the
      // move stops at the last clip.
      if (target >= first(group) + count(group) && group + 1 < groups.Count()) {
        const int below = group + 1;
        target = std::min(first(below) + column, first(below) + count(below) - 1);
      }
      break;
  }
  // Catches Left from the first clip and Right from the last.
  return std::clamp(target, 0, last);
}

int DateViewScrollFor(const CalendarDateGeometry& geometry, const DayGroups& groups, int target, bool movingDown,
                      int clientHeight) {
  const std::vector<int> tops = geometry.BandTops(groups.counts);
  const int columns = geometry.Columns();
  for (int g = 0; g < groups.Count(); ++g) {
    const int first = groups.firsts[static_cast<size_t>(g)];
    const int count = groups.counts[static_cast<size_t>(g)];
    if (target < first || target >= first + count) continue;
    const int rowTop =
        tops[static_cast<size_t>(g)] + geometry.HeaderHeight() + (target - first) / columns * geometry.TileHeight();
    // Leaves 8 scaled pixels under the row. A row at 500 with tiles 158 high in a client height of
    // 600 gives 666 - 600 = 66; a row near the top gives a negative position, which is not limited
    // here.
    if (movingDown) return Trunc(F(rowTop + geometry.TileHeight()) + 8 * geometry.scaleY) - clientHeight;
    return Trunc(F(rowTop) - 8 * geometry.scaleY);
  }
  return tops.back();
}
