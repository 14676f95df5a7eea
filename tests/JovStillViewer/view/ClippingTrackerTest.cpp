// The clipping rectangle's handles, hit test and drags.

#include <gtest/gtest.h>

#include "JovStillViewer/view/ClippingTracker.h"

namespace {

TEST(ClippingTrackerTest, HitTestFindsTheEightHandlesTheInsideAndNothing) {
  ClippingTracker tracker;
  EXPECT_EQ(tracker.HitTest({5, 5}), ClippingTracker::kHitNothing);
  tracker.SetEdges({100, 100, 300, 200});
  const struct {
    QPoint point;
    int hit;
  } cases[] = {
      {{101, 101}, 0}, {{298, 101}, 1}, {{298, 198}, 2}, {{101, 198}, 3}, {{200, 101}, 4},  {{298, 150}, 5},
      {{200, 198}, 6}, {{101, 150}, 7}, {{150, 130}, 8}, {{50, 50}, -1},  {{300, 150}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(tracker.HitTest(c.point), c.hit) << c.point.x() << "," << c.point.y();
}

TEST(ClippingTrackerTest, ShiftKeepsTheStillsProportionsWhileDrawing) {
  ClippingTracker tracker;
  const QSize still(640, 480);
  // Wider than the still's shape: the right edge follows the height.
  tracker.Draw({10, 10}, {410, 130}, true, still);
  EXPECT_EQ(tracker.Edges().ToRect(), QRect(10, 10, 160, 120));
  // Taller: the bottom edge follows the width.
  tracker.Draw({10, 10}, {90, 400}, true, still);
  EXPECT_EQ(tracker.Edges().ToRect(), QRect(10, 10, 80, 60));
  // Without Shift, dragged up and left, the rectangle is normalised.
  tracker.Draw({200, 200}, {150, 120}, false, still);
  EXPECT_EQ(tracker.Edges().ToRect(), QRect(150, 120, 50, 80));
}

TEST(ClippingTrackerTest, HandlesMoveTheirCornerOrEdge) {
  const QSize still(400, 200);
  const struct {
    int handle;
    QPoint point;
    bool keepRatio;
    QRect result;
  } cases[] = {
      {2, {350, 260}, false, {100, 100, 250, 160}},
      {0, {50, 40}, false, {50, 40, 250, 160}},
      {5, {400, 999}, false, {100, 100, 300, 100}},
      {4, {999, 60}, false, {100, 60, 200, 140}},
      // Shift with an edge: the other dimension follows.
      {6, {0, 250}, true, {100, 100, 300, 150}},
      {5, {500, 0}, true, {100, 100, 400, 200}},
      // Shift with a corner: the smaller rectangle wins.
      {2, {500, 180}, true, {100, 100, 160, 80}},
  };
  for (const auto& c : cases) {
    ClippingTracker tracker;
    tracker.SetEdges({100, 100, 300, 200});
    tracker.Resize(c.handle, c.point, c.keepRatio, still);
    EXPECT_EQ(tracker.Edges().ToRect(), c.result) << "handle " << c.handle;
  }
}

TEST(ClippingTrackerTest, MovingOffsetsTheWholeRectangle) {
  ClippingTracker tracker;
  tracker.SetEdges({10, 20, 30, 40});
  tracker.Move({-15, 5});
  EXPECT_EQ(tracker.Edges().ToRect(), QRect(-5, 25, 20, 20));
}

}  // namespace
