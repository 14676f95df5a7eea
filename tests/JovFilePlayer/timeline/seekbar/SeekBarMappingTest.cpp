// Frames and pixels of the seek bar: rounding both ways, the zoom that keeps
// the cursor's pixel, the scroll that brings the cursor back to a third or
// two thirds of the view, the scroll bar's limits, the jump targets and the
// hit tests of markers and in/out edges.

#include "JovFilePlayer/timeline/seekbar/SeekBarMapping.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "JovFilePlayer/timeline/seekbar/SeekBarHitTests.h"
#include "JovFilePlayer/timeline/seekbar/SeekBarJumps.h"

namespace {

TEST(SeekBarMappingTest, PixelsRoundToTheNearestAndFramesStayInTheView) {
  const SeekBarView view{1000, 100, 101, 1000};
  struct Case {
    INT64 frame;
    INT pixel;
  };
  for (const Case& c : {Case{100, 0}, Case{200, 1000}, Case{150, 500}, Case{99, -9}, Case{300, 2000}})
    EXPECT_EQ(PixelOfFrame(view, c.frame), c.pixel) << c.frame;
  const SeekBarView thirds{1000, 10, 4, 100};
  EXPECT_EQ(PixelOfFrame(thirds, 11), 33);
  EXPECT_EQ(PixelOfFrame(thirds, 12), 67);
  EXPECT_EQ(PixelOfFrame(thirds, 9), -32);
  EXPECT_EQ(PixelOfFrame(SeekBarView{1000, 10, 1, 100}, 500), 0);
  EXPECT_EQ(PixelOfFrame(SeekBarView{1000, 10, 0, 100}, 500), 0);

  EXPECT_EQ(FrameAtPixel(view, 0), 100);
  EXPECT_EQ(FrameAtPixel(view, 505), 151);
  EXPECT_EQ(FrameAtPixel(view, 1500), 200);
  EXPECT_EQ(FrameAtPixel(view, -40), 100);
  EXPECT_EQ(FrameAtPixel(SeekBarView{1000, 100, 101, 0}, 10), -1);
  EXPECT_EQ(FrameAtPixel(SeekBarView{1000, 7, 1, 100}, 60), 7);
}

TEST(SeekBarMappingTest, ZoomKeepsTheCursorOnItsPixelAsFarAsWholeFramesAllow) {
  struct Case {
    SeekBarView view;
    INT64 cursor, newLength;
  };
  const Case cases[] = {
      {{10000, 2000, 1000, 1000}, 2500, 100}, {{10000, 2000, 1000, 1000}, 2500, 3000},
      {{10000, 2000, 100, 997}, 2031, 37},    {{10000, 0, 10000, 1000}, 1234, 500},
      {{10000, 9000, 1000, 1000}, 9990, 200}, {{10000, 0, 1000, 1000}, 3, 5000},
      {{10000, 5000, 1000, 1000}, 100, 500},  // a cursor left of the view sits at pixel 0
  };
  for (const Case& c : cases) {
    const INT anchor = std::clamp(PixelOfFrame(c.view, c.cursor), 0, c.view.width);
    const INT64 start = ZoomViewStart(c.view, c.cursor, c.newLength);
    const INT64 last = std::max<INT64>(0, c.view.total - c.newLength);
    ASSERT_GE(start, 0);
    ASSERT_LE(start, last);
    // No start within reach puts the cursor closer to where it was.
    auto error = [&](INT64 s) {
      return std::abs(PixelOfFrame(SeekBarView{c.view.total, s, c.newLength, c.view.width}, c.cursor) - anchor);
    };
    for (INT64 other = std::max<INT64>(0, start - 50); other <= std::min(last, start + 50); ++other)
      EXPECT_LE(error(start), error(other)) << c.cursor << " " << c.newLength << " " << other;
  }
  // Worked through: the first guess lands 6 pixels off, one frame down 4.
  EXPECT_EQ(ZoomViewStart(SeekBarView{10000, 2000, 1000, 1000}, 2500, 100), 2450);
  // At the ends the view stops at the timeline.
  EXPECT_EQ(ZoomViewStart(SeekBarView{10000, 0, 1000, 1000}, 3, 5000), 0);
  EXPECT_EQ(ZoomViewStart(SeekBarView{10000, 9000, 1000, 1000}, 9999, 4000), 6000);
}

TEST(SeekBarMappingTest, ACursorOutsideTheViewComesBackToAThirdOrTwoThirds) {
  const SeekBarView view{10000, 1000, 300, 1000};
  struct Case {
    INT64 cursor, start;
  };
  for (const Case& c : {Case{500, 400}, Case{1400, 1200}, Case{1300, 1000}, Case{1000, 1000}, Case{999, 899},
                        Case{50, 0}, Case{9990, 9700}})
    EXPECT_EQ(ScrollToCursor(view, c.cursor), c.start) << c.cursor;
}

TEST(SeekBarMappingTest, TheScrollBarSpansTheTimelineAndStopsAtItsEnds) {
  const SeekBarView view{10000, 2000, 1000, 800};
  const SeekBarScrollInfo info = ScrollInfoOf(view, 500);
  EXPECT_EQ(info.maximum, 5000);
  EXPECT_EQ(info.page, 500);
  EXPECT_EQ(info.position, 1000);
  EXPECT_EQ(ViewStartAtScrollPosition(view, 1000, 500), 2000);
  EXPECT_EQ(ViewStartAtScrollPosition(view, info.maximum - info.page + 1, 500), 9000);
  EXPECT_EQ(ViewStartAtScrollPosition(view, 5000, 500), 9000);
  EXPECT_EQ(ViewStartAtScrollPosition(view, -20, 500), 0);
  EXPECT_EQ(ScrollInfoOf(SeekBarView{10000, 0, 0, 800}, 500).maximum, 0);
}

// The jumps over one sorted list.
std::pair<INT, INT> Jumps(const std::vector<INT>& sorted, INT frame, INT total) {
  JumpSearch search(frame);
  search.Search(sorted);
  return {search.Prev(), search.Next(total)};
}

TEST(SeekBarMappingTest, JumpsGoToTheNeighbouringPositionsWithinTheTimeline) {
  const std::vector<INT> positions{100, 300, 500, 900};
  struct Case {
    INT frame, previous, next;
  };
  for (const Case& c :
       {Case{300, 100, 500}, Case{301, 300, 500}, Case{50, 100, 100}, Case{900, 500, 999}, Case{950, 900, 999}})
    EXPECT_EQ(Jumps(positions, c.frame, 1000), std::make_pair(c.previous, c.next)) << c.frame;
  EXPECT_EQ(Jumps({}, 10, 1000), std::make_pair(0, 999));
  EXPECT_EQ(Jumps({100, 2000}, 500, 1000).second, 999);
}

// Markers (frame and type, a frame repeated) and file edges searched each in
// place, and range edges looked at one by one in no order, jump as a walk
// over all of them does.
TEST(SeekBarMappingTest, JumpsOverSeveralListsMatchAWalkOverAllTargets) {
  const std::vector<std::pair<INT, INT>> markers{{40, 1}, {300, 0}, {300, 2}, {720, 1}};
  const std::vector<INT> files{0, 300, 500, 1000};
  const std::vector<INT> ranges{640, 120, 500};
  const std::vector<INT> all{40, 300, 300, 720, 0, 300, 500, 1000, 640, 120, 500};
  for (const INT total : {1000, 600})
    for (INT frame = -2; frame <= 1002; ++frame) {
      JumpSearch search(frame);
      search.Search(markers, &std::pair<INT, INT>::first);
      search.Search(std::vector<INT>{});
      search.Search(files);
      for (const INT edge : ranges) search.Consider(edge);
      std::optional<INT> below, above;
      for (const INT target : all) {
        if (target < frame && (!below || target > *below)) below = target;
        if (target > frame && (!above || target < *above)) above = target;
      }
      const INT previous = below ? *below : *std::min_element(all.begin(), all.end());
      const INT next = std::min(above.value_or(total - 1), total - 1);
      EXPECT_EQ(std::make_pair(search.Prev(), search.Next(total)), std::make_pair(previous, next))
          << frame << " of " << total;
    }
  // Nothing below the frame: the smallest of every list, whichever holds it.
  JumpSearch none(30);
  none.Search(std::vector<INT>{50, 60});
  none.Search(std::vector<INT>{35});
  EXPECT_EQ(none.Prev(), 35);
}

SeekBarGeometry FourTracks() {
  SeekBarGeometryInput input;
  input.trackCount = 4;
  return SeekBarGeometry::Of(input);
}

TEST(SeekBarMappingTest, AMarkerIsHitWhereItsIconLiesAndTheNearestWins) {
  const SeekBarGeometry geometry = FourTracks();
  const MarkerIconSize icon = MarkerIconSize::Of(1.0f, 1.0f);
  const SeekBarView view{1000, 0, 1001, 1000};
  const std::vector<MarkerPosition> markers{{100, 2}, {108, 1}, {500, 2}};
  const LONG band = geometry.MarkerBandTop() + 3;
  RECT rect{};
  EXPECT_EQ(HitTestMarker(markers, view, 1000, geometry, icon, POINT{95, band}, &rect), 100);
  EXPECT_EQ(rect.left, 90);
  EXPECT_EQ(rect.right, 110);
  EXPECT_EQ(rect.top, geometry.MarkerBandTop());
  EXPECT_EQ(HitTestMarker(markers, view, 1000, geometry, icon, POINT{105, band}, &rect), 108);
  EXPECT_EQ(HitTestMarker(markers, view, 1000, geometry, icon, POINT{300, band}, &rect), -1);
  EXPECT_EQ(HitTestMarker(markers, view, 1000, geometry, icon, POINT{500, geometry.MarkerBandTop() - 1}, &rect), -1);
  EXPECT_EQ(HitTestMarker(markers, SeekBarView{1000, 0, 0, 1000}, 1000, geometry, icon, POINT{500, band}, &rect), -1);
  // A bar without width has no pixel to find a marker at.
  EXPECT_EQ(HitTestMarker(markers, SeekBarView{1000, 0, 1001, 0}, 0, geometry, icon, POINT{0, band}, &rect), -1);
}

TEST(SeekBarMappingTest, EdgeZonesStayInsideTheTrackAreaAndTiesGoToTheSidePointedAt) {
  const SeekBarGeometry geometry = FourTracks();
  const SeekBarView view{1000, 0, 1001, 1000};
  auto range = [](INT in, INT out) {
    auto made = std::make_shared<_IN_OUT_W_IMAGE_INFO>();
    made->in = in;
    made->out = out;
    return made;
  };
  const auto first = range(0, 300);
  const auto second = range(300, 1000);
  const TrackRanges tracks{{}, {first, second}};
  const LONG row = geometry.RowTop(1) + 2;
  struct Case {
    LONG x;
    IN_OUT_W_IMAGE_INFO_PTR range;
    INT frame;
  };
  const Case cases[] = {
      {6, first, 0},        // the IN zone at the left end moved right
      {300, first, 300},    // exactly on the shared edge: the first edge found
      {302, second, 300},   // right of it: the next range's IN
      {298, first, 300},    // left of it: the previous range's OUT
      {995, second, 1000},  // the OUT zone at the right end moved left
      {500, nullptr, -1},
  };
  for (const Case& c : cases) {
    const InOutEdgeHit hit = HitTestInOutEdge(tracks, view, geometry, 1.0f, POINT{c.x, row});
    EXPECT_EQ(hit.range, c.range) << c.x;
    EXPECT_EQ(hit.frame, c.frame) << c.x;
    if (c.range) {
      EXPECT_EQ(hit.track, 1);
    }
  }
  EXPECT_FALSE(HitTestInOutEdge(tracks, view, geometry, 1.0f, POINT{302, geometry.RowTop(0) + 2}).range);
  EXPECT_FALSE(HitTestInOutEdge(tracks, SeekBarView{1000, 0, 0, 1000}, geometry, 1.0f, POINT{302, row}).range);
}

}  // namespace
