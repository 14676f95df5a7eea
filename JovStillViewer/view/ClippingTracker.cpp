/*
 * Does the arithmetic of the clipping rectangle in client pixels: placing handles, hit testing and
 * applying drags to one set of edges. Right and bottom lie just past the last pixel. It knows
 * nothing of zoom or of the drag in progress; the caller supplies points, handle and still size,
 * and normalises the edges when a resize ends.
 */
#include "JovStillViewer/view/ClippingTracker.h"

#include <algorithm>
#include <utility>

TrackerEdges TrackerEdges::Normalized() const {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

QRect ClippingTracker::HandleRect(int handle) const {
  // For edges 100 and 200 the handles start at 100, 146 and 192, so they stay inside. handle
  // indexes the table directly and must be 0 to 7.
  const TrackerEdges e = edges_.Normalized();
  const int midX = (e.left + e.right) / 2 - kHandleSize / 2;
  const int midY = (e.top + e.bottom) / 2 - kHandleSize / 2;
  const int leftX = e.left;
  const int rightX = e.right - kHandleSize;
  const int topY = e.top;
  const int bottomY = e.bottom - kHandleSize;
  const QPoint corners[] = {{leftX, topY}, {rightX, topY}, {rightX, bottomY}, {leftX, bottomY},
                            {midX, topY},  {rightX, midY}, {midX, bottomY},   {leftX, midY}};
  return QRect(corners[handle], QSize(kHandleSize, kHandleSize));
}

int ClippingTracker::HitTest(QPoint point) const {
  if (edges_.IsEmpty()) return kHitNothing;
  // Handles come before the inside test because they lie within the rectangle. Where they overlap
  // in a small one, the lowest number wins.
  for (int handle = 0; handle < 8; ++handle) {
    if (HandleRect(handle).contains(point)) return handle;
  }
  return edges_.Normalized().ToRect().contains(point) ? kHitInside : kHitNothing;
}

void ClippingTracker::Draw(QPoint start, QPoint point, bool keepRatio, QSize still) {
  TrackerEdges e{start.x(), start.y(), point.x(), point.y()};
  if (keepRatio && still.width() > 0 && still.height() > 0) {
    const int dx = point.x() - start.x();
    const int dy = point.y() - start.y();
    // With a 400 x 300 still, a drag of 200 right and 90 down compares 36000 with 60000, so height
    // decides and the result is 120 x 90.
    if (still.width() * dy < still.height() * dx) {
      e.right = start.x() + still.width() * dy / still.height();
    } else {
      e.bottom = start.y() + still.height() * dx / still.width();
    }
  }
  edges_ = e.Normalized();
}

void ClippingTracker::Resize(int handle, QPoint point, bool keepRatio, QSize still) {
  TrackerEdges e = edges_;
  const bool moveLeft = handle == 0 || handle == 3 || handle == 7;
  const bool moveRight = handle == 1 || handle == 2 || handle == 5;
  const bool moveTop = handle == 0 || handle == 1 || handle == 4;
  const bool moveBottom = handle == 2 || handle == 3 || handle == 6;
  if (moveLeft) e.left = point.x();
  if (moveRight) e.right = point.x();
  if (moveTop) e.top = point.y();
  if (moveBottom) e.bottom = point.y();
  if (keepRatio && still.width() > 0 && still.height() > 0) {
    const int width = e.right - e.left;
    const int height = e.bottom - e.top;
    if (handle < 4) {
      // A corner: the side that gives the smaller rectangle wins.
      if (std::abs(still.width() * height) < std::abs(still.height() * width)) {
        const int fitted = still.width() * height / still.height();
        if (moveLeft)
          e.left = e.right - fitted;
        else
          e.right = e.left + fitted;
      } else {
        const int fitted = still.height() * width / still.width();
        if (moveTop)
          e.top = e.bottom - fitted;
        else
          e.bottom = e.top + fitted;
      }
    } else if (handle == 4 || handle == 6) {
      // An edge handle sets one side and the other follows, with the left or top edge fixed: a 400
      // x 300 still and a new height of 150 give a width of 200.
      e.right = e.left + still.width() * height / still.height();
    } else {
      e.bottom = e.top + still.height() * width / still.width();
    }
  }
  // Kept unnormalised: if crossed edges were swapped during the drag, the same handle number would
  // move the opposite edge at the next call.
  edges_ = e;
}

void ClippingTracker::Move(QPoint delta) {
  edges_.left += delta.x();
  edges_.right += delta.x();
  edges_.top += delta.y();
  edges_.bottom += delta.y();
}
