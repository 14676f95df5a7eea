// Where a track's picture lies in the preview while its masks are edited:
// letter- and pillar-boxed by shape and pixel aspect ratio, unknown ratios
// read as square, and nothing at all when any area has no size.

#include <gtest/gtest.h>

#include "JovFilePlayer/dialogs/mask/MaskEditGeometry.h"

namespace {

struct Area {
  LONG left, top, right, bottom;
  friend bool operator==(const Area&, const Area&) = default;
};

}  // namespace

TEST(MaskEditGeometry, ThePictureAreaFollowsTheShapesOfOutputAndPicture) {
  const struct {
    const char* name;
    SIZE draw;
    PictureShape preview;
    PictureShape video;
    std::optional<Area> area;
  } cases[] = {
      {"1920x1080 square pixels in a 4:3 output: bands above and below",
       {800, 600},
       {640, 480, 1, 1},
       {1920, 1080, 1, 1},
       Area{0, 75, 800, 525}},
      {"the same in a larger drawing area", {960, 720}, {640, 480, 1, 1}, {1920, 1080, 1, 1}, Area{0, 90, 960, 630}},
      {"4:3 in a 16:9 output: bands left and right",
       {960, 540},
       {1920, 1080, 1, 1},
       {640, 480, 1, 1},
       Area{120, 0, 840, 540}},
      {"anamorphic 1440x1080 at 4:3 fills a square-pixel 16:9 output",
       {960, 540},
       {1920, 1080, 1, 1},
       {1440, 1080, 4, 3},
       Area{0, 0, 960, 540}},
      {"a 0:0 ratio counts as square", {800, 600}, {640, 480, 0, 0}, {1920, 1080, 0, 0}, Area{0, 75, 800, 525}},
      {"the same shape fills the area", {400, 300}, {640, 480, 1, 1}, {320, 240, 1, 1}, Area{0, 0, 400, 300}},
      {"no drawing area", {0, 600}, {640, 480, 1, 1}, {1920, 1080, 1, 1}, std::nullopt},
      {"no output size", {800, 600}, {0, 0, 1, 1}, {1920, 1080, 1, 1}, std::nullopt},
      {"no picture size", {800, 600}, {640, 480, 1, 1}, {1920, 0, 1, 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RECT> area = MaskPictureArea(c.draw, c.preview, c.video);
    ASSERT_EQ(area.has_value(), c.area.has_value());
    if (area) {
      EXPECT_EQ((Area{area->left, area->top, area->right, area->bottom}), *c.area);
    }
  }
}
