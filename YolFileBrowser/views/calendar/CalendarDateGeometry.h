#pragma once
// The calendar day view's geometry: one band per day group, a date header
// over rows of tiles, each tile a thumbnail with its time badge over up to
// four field lines; from the thumbnail size, the display scale, the client
// width and the groups' clip counts. All in document coordinates.

#include <QRect>
#include <optional>
#include <vector>

#include "YolFileBrowser/views/ClipGrid.h"

struct CalendarDateGeometry {
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  QSize thumbnail;
  int clientWidth = 0;
  int textLines = 2;  // display items that are not -1, at most four

  int GetTileMargin() const;
  int Columns() const;
  int TileWidth() const;
  int GetThumbnailTopMargin() const;
  int TileHeight() const;
  int HeaderHeight() const;
  int BandHeight(int count) const;
  // Where each band starts, and one more entry: the total height.
  std::vector<int> BandTops(const std::vector<int>& counts) const;
  // The tile of the clip at position n of the band that starts at bandTop.
  QRect Tile(int bandTop, int position) const;
  QRect Header(int bandTop) const;
  QRect Thumbnail(const QRect& tile) const;
  // The tile's width less the margins beside the thumbnail, its whole height.
  QRect HitRect(const QRect& tile) const;
  QRect TimeBadge(const QRect& tile, QSize text) const;
  QRect FieldArea(const QRect& tile) const;
};

// The day groups as the document keeps them: first indexes (one more entry
// than counts) and counts.
struct DayGroups {
  std::vector<int> firsts;
  std::vector<int> counts;

  int Count() const { return static_cast<int>(counts.size()); }
  // The last group whose first index is not above index.
  int GroupOf(int index) const;
};

// The focus the key moves to in the day view; none for an empty list.
std::optional<int> DateViewKeyTarget(GridKey key, int focus, const DayGroups& groups, int columns, int clipCount);

// The scroll position that shows the row of target near the bottom when
// moving down, else near the top; the total height when no row holds it.
int DateViewScrollFor(const CalendarDateGeometry& geometry, const DayGroups& groups, int target, bool movingDown,
                      int clientHeight);
