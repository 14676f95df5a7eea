// The display aspect ratio the container readers and the remux engine's
// Media Foundation source take from a picture size and pixel aspect ratio.

#include "common/media/DisplayAspect.h"

#include <gtest/gtest.h>

namespace {

struct AspectCase {
  INT width;
  INT height;
  UINT pixelX;
  UINT pixelY;
  DisplayAspect display;
};

TEST(DisplayAspect, BroadcastShapesKeepTheirNominalRatioAndOthersFollowThePixels) {
  const AspectCase cases[] = {
      // The nominal shapes, the pixel aspect reduced first.
      {720, 480, 10, 11, {4, 3}},
      {720, 480, 20, 22, {4, 3}},
      {720, 480, 9, 10, {4, 3}},
      {720, 480, 40, 33, {16, 9}},
      {720, 480, 6, 5, {16, 9}},
      {720, 576, 12, 11, {4, 3}},
      {720, 576, 16, 11, {16, 9}},
      {480, 480, 15, 11, {4, 3}},
      {480, 480, 20, 11, {16, 9}},
      {480, 576, 18, 11, {4, 3}},
      {480, 576, 24, 11, {16, 9}},
      {960, 720, 1, 1, {16, 9}},
      {4096, 2160, 1, 1, {19, 10}},
      {4096, 2160, 2, 2, {19, 10}},
      // Sizes whose product already is the broadcast shape.
      {1920, 1080, 1, 1, {16, 9}},
      {3840, 2160, 1, 1, {16, 9}},
      {1440, 1080, 4, 3, {16, 9}},
      {1280, 720, 1, 1, {16, 9}},
      // Everything else: the product, reduced.
      {720, 480, 1, 1, {3, 2}},
      {320, 240, 1, 1, {4, 3}},
      {720, 576, 64, 45, {16, 9}},
      {704, 480, 10, 11, {4, 3}},
      {720, 480, 32, 27, {16, 9}},
      {720, 576, 1, 1, {5, 4}},
      {4096, 2160, 2, 1, {512, 135}},
      {0, 480, 1, 1, {0, 1}},
      {720, -480, 1, 1, {3, 2}},
      // Without a pixel aspect ratio there is no display aspect ratio.
      {720, 480, 0, 11, {-1, -1}},
      {720, 480, 10, 0, {-1, -1}},
      {1920, 1080, 0, 0, {-1, -1}},
  };
  for (const AspectCase& c : cases) {
    EXPECT_EQ(DisplayAspectFromPixelAspect(c.width, c.height, c.pixelX, c.pixelY), c.display)
        << c.width << "x" << c.height << " " << c.pixelX << ":" << c.pixelY;
  }
  EXPECT_FALSE((DisplayAspect{-1, -1}.Known()));
  EXPECT_TRUE((DisplayAspect{0, 1}.Known()));
}

TEST(DisplayAspect, TermsPast31BitsKeepTheirProportion) {
  const DisplayAspect display = DisplayAspectFromPixelAspect(99991, 70001, 99989, 99971);
  ASSERT_GT(display.x, 0);
  ASSERT_GT(display.y, 0);
  const double exact = (99991.0 * 99989.0) / (70001.0 * 99971.0);
  EXPECT_NEAR(static_cast<double>(display.x) / display.y, exact, exact * 1e-6);
}

}  // namespace
