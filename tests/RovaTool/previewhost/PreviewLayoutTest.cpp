/*
 * Checks the arithmetic of the preview layouts without any window: the rectangles for a layout
 * code, the code that is kept for a number of tracks, the track under a point and the narrowing to
 * an aspect ratio. The functions are called directly with plain numbers and share no state, so
 * each table row stands alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RovaTool/previewhost/PreviewLayout.h"

namespace {

// Turns a nested brace list in the table into a vector of RECT.
std::vector<RECT> Rects(std::initializer_list<RECT> rects) { return rects; }

// Code 1 gives small pictures a fifth of the window, 256x144 of 1280x720, with 12 pixels between
// them and to the edges. Code 17 gives the column a quarter of the width and a third of the height
// for each picture, 250x200 of 1000x600.
TEST(PreviewLayoutTest, RectanglesOfEachFamily) {
  struct Case {
    INT code;
    INT tracks;
    LONG width;
    LONG height;
    // Indexed by track. A track that is not shown keeps its place with an empty rectangle, as
    // tracks 0 and 1 do under code 34.
    std::vector<RECT> expected;
  };
  const Case cases[] = {
      // Main track 1 fills the window; 0 and 2 are small pictures at the right edge.
      {1, 3, 1280, 720, Rects({{1012, 12, 1268, 156}, {0, 0, 1280, 720}, {1012, 168, 1268, 312}})},
      {0, 1, 1280, 720, Rects({{0, 0, 1280, 720}})},
      {17, 3, 1000, 600, Rects({{750, 0, 1000, 200}, {0, 0, 750, 600}, {750, 200, 1000, 400}})},
      // Odd sizes and odd thirds are made even.
      {16, 2, 1001, 601, Rects({{0, 0, 750, 600}, {750, 0, 1000, 200}})},
      {kPreviewLayoutEqualSplit, 4, 1001, 601,
       Rects({{0, 0, 500, 300}, {500, 0, 1000, 300}, {0, 300, 500, 600}, {500, 300, 1000, 600}})},
      {kPreviewLayoutEqualSplit, 3, 1001, 601, Rects({{0, 0, 500, 300}, {500, 0, 1000, 300}, {0, 300, 500, 600}})},
      {kPreviewLayoutEqualSplit, 2, 1001, 601, Rects({{0, 0, 500, 600}, {500, 0, 1000, 600}})},
      {34, 3, 640, 480, Rects({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 640, 480}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreviewLayoutRects(c.code, c.tracks, c.width, c.height), c.expected)
        << "code " << c.code << ", " << c.tracks << " tracks";
  }
  // A code outside the families gives no rectangles at all, not empty ones.
  EXPECT_TRUE(PreviewLayoutRects(5, 2, 640, 480).empty());
}

// Codes from 0, 16 and 32 on name a track by their offset. 19 is 16 + 3: kept with four tracks,
// turned into 16 with two. Codes of no family become 0, and that includes 20, although it follows
// 19. The equal split names no track and is kept even with none.
TEST(PreviewLayoutTest, SetLayoutFallsBackToTheFamilysFirstCode) {
  struct Case {
    INT code;
    INT tracks;
    INT stored;
  };
  for (const Case c : {Case{2, 3, 2}, Case{3, 3, 0}, Case{1, 0, 0}, Case{19, 4, 19}, Case{19, 2, 16}, Case{33, 2, 33},
                       Case{35, 1, 32}, Case{kPreviewLayoutEqualSplit, 0, kPreviewLayoutEqualSplit}, Case{4, 4, 0},
                       Case{20, 4, 0}, Case{-1, 4, 0}, Case{0x10000001, 4, 0}}) {
    EXPECT_EQ(NormalizePreviewLayout(c.code, c.tracks), c.stored) << "code " << c.code << ", " << c.tracks;
  }
}

// S_FALSE tells the caller that there were more tracks than room, and count is then the number
// written, not the number of tracks: 2 of 3 here.
TEST(PreviewLayoutTest, TrackRectsHonourTheCapacity) {
  RECT rects[4] = {};
  INT count = -1;
  EXPECT_EQ(GetPreviewTrackRects(kPreviewLayoutEqualSplit, 3, 1001, 601, 2, rects, &count), S_FALSE);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(rects[1], (RECT{500, 0, 1000, 300}));
  EXPECT_EQ(rects[2], (RECT{0, 0, 0, 0}));  // nothing written past the capacity

  EXPECT_EQ(GetPreviewTrackRects(kPreviewLayoutEqualSplit, 3, 1001, 601, 4, rects, &count), S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(rects[2], (RECT{0, 300, 500, 600}));
  // A null count is accepted.
  EXPECT_EQ(GetPreviewTrackRects(0, 3, 1001, 601, 3, rects, nullptr), S_OK);
  EXPECT_EQ(GetPreviewTrackRects(7, 3, 1001, 601, 3, rects, &count), E_FAIL);
}

// Right and bottom edges lie outside a rectangle. The small pictures win over the main track
// beneath them: (1012, 12) lies in both and gives track 0. A layout of a single track answers
// without looking at the point, so (-5, -5) still gives track 2.
TEST(PreviewLayoutTest, TrackFromPoint) {
  struct Case {
    INT code;
    POINT point;
    HRESULT result;
    INT track;
  };
  const Case cases[] = {
      {1, {1012, 12}, S_OK, 0},   // a small picture's top-left corner is inside
      {1, {1268, 156}, S_OK, 1},  // its bottom-right corner is not: the main track
      {1, {1100, 200}, S_OK, 2},
      {1, {10, 10}, S_OK, 1},
      {17, {800, 250}, S_OK, 2},
      {17, {800, 500}, E_FAIL, 0},                        // below the column
      {kPreviewLayoutEqualSplit, {999, 599}, E_FAIL, 0},  // the empty quarter
      {kPreviewLayoutEqualSplit, {500, 299}, S_OK, 1},
      {34, {-5, -5}, S_OK, 2},
      {8, {10, 10}, E_FAIL, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value no row expects, which shows that the track is written as 0 even when the
    // call fails.
    INT track = -1;
    EXPECT_EQ(PreviewTrackFromPoint(c.code, 3, c.code == 1 ? 1280 : 1000, c.code == 1 ? 720 : 600, c.point, &track),
              c.result)
        << "code " << c.code << " at " << c.point.x << "," << c.point.y;
    EXPECT_EQ(track, c.track) << "code " << c.code << " at " << c.point.x << "," << c.point.y;
  }
}

// Only the side that is too long shrinks, and the rest is split evenly: 16:9 in 1000x1000 gives a
// height of 1000 * 9 / 16 = 562, rounded down, at y = (1000 - 562) / 2 = 219. A ratio with a zero
// in it changes nothing.
TEST(PreviewLayoutTest, KeepAspectNarrowsAndCentres) {
  struct Case {
    INT rx;
    INT ry;
    INT in[4];
    INT out[4];
  };
  const Case cases[] = {
      {16, 9, {0, 0, 1000, 1000}, {0, 219, 1000, 562}}, {4, 3, {10, 20, 1920, 1080}, {250, 20, 1440, 1080}},
      {16, 9, {0, 0, 1600, 900}, {0, 0, 1600, 900}},    {0, 9, {1, 2, 300, 400}, {1, 2, 300, 400}},
      {16, 0, {1, 2, 300, 400}, {1, 2, 300, 400}},
  };
  for (const Case& c : cases) {
    INT x = c.in[0], y = c.in[1], width = c.in[2], height = c.in[3];
    KeepPreviewAspect(c.rx, c.ry, &x, &y, &width, &height);
    EXPECT_EQ((std::vector<INT>{x, y, width, height}), (std::vector<INT>{c.out[0], c.out[1], c.out[2], c.out[3]}))
        << c.rx << ":" << c.ry;
  }
}

}  // namespace
