/*
 * Paints the column as a top edge, a middle and a bottom edge, of which only the middle absorbs
 * the change of height.
 */
#include "JovFilePlayer/timeline/header/ThreeSlice.h"

void DrawVerticalThreeSlice(QPainter& painter, const QImage& image, QRect source, QRect target, float scaleY) {
  constexpr int kEdgeRows = 2;
  if (source.height() < 2 * kEdgeRows || target.isEmpty()) return;
  // The fraction is cut: at scale 1.25 an edge is 2 pixels high, at 1.5 it is 3.
  const int edge = scaleY == 1.0f ? kEdgeRows : static_cast<int>(kEdgeRows * scaleY);
  const int x = target.left();
  const int width = target.width();
  painter.drawImage(QRect(x, target.top(), width, edge), image,
                    QRect(source.left(), source.top(), source.width(), kEdgeRows));
  painter.drawImage(QRect(x, target.top() + edge, width, target.height() - 2 * edge), image,
                    QRect(source.left(), source.top() + kEdgeRows, source.width(), source.height() - 2 * kEdgeRows));
  // QRect::bottom() is top + height - 1, hence the + 1.
  painter.drawImage(QRect(x, target.bottom() + 1 - edge, width, edge), image,
                    QRect(source.left(), source.bottom() + 1 - kEdgeRows, source.width(), kEdgeRows));
}
