#pragma once
// The clipping rectangle the user draws over the still view, in client
// pixels: its handles (eight of 8 pixels inside its edges), the hit test
// and the three drags (a new rectangle, a handle, the whole rectangle). With
// Shift a drawn or resized rectangle keeps the still's proportions.

#include <QPoint>
#include <QRect>
#include <QSize>

struct TrackerEdges {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool IsEmpty() const { return right <= left || bottom <= top; }
  TrackerEdges Normalized() const;
  QRect ToRect() const { return QRect(left, top, right - left, bottom - top); }
  static TrackerEdges From(const QRect& rect) {
    return {rect.left(), rect.top(), rect.x() + rect.width(), rect.y() + rect.height()};
  }
};

class ClippingTracker {
 public:
  static constexpr int kHandleSize = 8;
  // Hit test answers.
  static constexpr int kHitNothing = -1;
  static constexpr int kHitInside = 8;

  const TrackerEdges& Edges() const { return edges_; }
  void SetEdges(const TrackerEdges& edges) { edges_ = edges; }
  void Clear() { edges_ = {}; }

  // -1 nothing; 0 .. 7 the handles top-left, top-right, bottom-right,
  // bottom-left, top, right, bottom, left; 8 inside.
  int HitTest(QPoint point) const;
  // The handle's square.
  QRect HandleRect(int handle) const;

  // A rectangle from start to point (normalised).
  void Draw(QPoint start, QPoint point, bool keepRatio, QSize still);
  // Moves the handle's corner or edge to point.
  void Resize(int handle, QPoint point, bool keepRatio, QSize still);
  void Move(QPoint delta);

 private:
  TrackerEdges edges_;
};
