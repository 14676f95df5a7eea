#pragma once
// Where a tile's marks lie: the play mark, the favourite star, labels 0 to 4
// and the no-label mark.

#include <QRect>
#include <array>
#include <optional>

struct ClipMarkRects {
  QRect play;
  QRect star;
  std::array<QRect, 6> labels;

  // The first mark that holds the point, in the order play, star, labels.
  std::optional<QRect> At(QPoint point) const {
    if (play.contains(point)) return play;
    if (star.contains(point)) return star;
    for (const QRect& label : labels)
      if (label.contains(point)) return label;
    return std::nullopt;
  }
};
