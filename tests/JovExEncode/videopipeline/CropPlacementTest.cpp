// A source's crop in its frame: the rectangle checked, its placement by fit
// mode, and what of a placement beyond the frame's edges shows.
#include <gtest/gtest.h>

#include "JovExEncode/videopipeline/CropPlacement.h"

namespace {

void ExpectRect(const PixelRect& expected, const PixelRect& got) {
  EXPECT_EQ(expected.x, got.x);
  EXPECT_EQ(expected.y, got.y);
  EXPECT_EQ(expected.width, got.width);
  EXPECT_EQ(expected.height, got.height);
}

TEST(CropPlacement, TheCropMustLieInsideTheFrame) {
  struct Case {
    const char* name;
    EncodeCropRect crop;
    INT width, height;
    bool kept;
  };
  const Case cases[] = {
      {"inside", {1, 10, 20, 110, 220}, 1920, 1080, true},
      {"the whole frame", {1, 0, 0, 1920, 1080}, 1920, 1080, true},
      {"right past the frame", {1, 0, 0, 1921, 1080}, 1920, 1080, false},
      {"negative left", {1, -1, 0, 100, 100}, 1920, 1080, false},
      {"empty", {1, 100, 100, 100, 200}, 1920, 1080, false},
      {"reversed", {1, 100, 300, 200, 200}, 1920, 1080, false},
      {"the job's default edges of -1", {1, -1, -1, -1, -1}, 1920, 1080, false},
      {"a frame without size", {1, 0, 0, 1, 1}, 0, 1080, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.kept, CropRectInFrame(c.crop, c.width, c.height).has_value());
  }
  ExpectRect({10, 20, 100, 200}, *CropRectInFrame({1, 10, 20, 110, 220}, 1920, 1080));
}

TEST(CropPlacement, PlacesTheCropByItsFit) {
  // A tall crop (400 x 800) in a wide square-pixel frame, and a wide one.
  const PixelRect tall{100, 100, 400, 800}, wide{0, 0, 1600, 400};
  struct Case {
    const char* name;
    PixelRect crop;
    INT fit;
    PixelRect expected;
  };
  const Case cases[] = {
      {"0: at its own place and size", tall, 0, tall},
      {"6 and above: as 0", tall, 6, tall},
      {"1, tall: full height with bars left and right", tall, 1, {690, 0, 540, 1080}},
      {"1, wide: full width with bars above and below", wide, 1, {0, 300, 1920, 480}},
      {"2, tall: full width, cut at top and bottom", tall, 2, {0, -1380, 1920, 3840}},
      {"3: full width", wide, 3, {0, 300, 1920, 480}},
      {"4: full height", wide, 4, {-1200, 0, 4320, 1080}},
      {"5: the whole frame", tall, 5, {0, 0, 1920, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRect(c.expected, CropPlacement(c.crop, c.fit, 1920, 1080, 1, 1));
  }
  EXPECT_TRUE(CropPlacement(tall, 1, 1920, 1080, 0, 1).Empty()) << "a pixel aspect with a 0 term";
}

TEST(CropPlacement, ShowsThePartOfThePlacementInsideTheFrameOnEvenPixels) {
  // Fit 2 of the tall crop: the placement is four times the crop's height
  // over three rows of frames; the middle third shows.
  const PixelRect crop{100, 100, 400, 800};
  const CropCopy cover = VisibleCrop(crop, {0, -1380, 1920, 3840}, 1920, 1080);
  ExpectRect({0, 0, 1920, 1080}, cover.destination);
  // Rows 1380..2460 of 3840 are the crop's rows 287.5..512.5, widened to even.
  ExpectRect({100, 386, 400, 226}, cover.source);

  // Wholly outside, and a placement at its own place.
  EXPECT_TRUE(VisibleCrop(crop, {1920, 0, 100, 100}, 1920, 1080).destination.Empty());
  const CropCopy same = VisibleCrop(crop, crop, 1920, 1080);
  ExpectRect(crop, same.source);
  ExpectRect(crop, same.destination);

  // Odd edges are widened to even ones, within the frame.
  const CropCopy odd = VisibleCrop({3, 5, 7, 9}, {3, 5, 7, 9}, 11, 15);
  ExpectRect({2, 4, 8, 10}, odd.destination);
  ExpectRect({2, 4, 8, 10}, odd.source);
}

}  // namespace
