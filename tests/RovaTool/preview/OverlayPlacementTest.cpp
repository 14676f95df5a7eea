/*
 * Feeds OverlayPlacement a table of fit codes, image sizes and picture sizes and compares the
 * rectangle it returns, in window coordinates, with one worked out by hand; inputs that give no
 * placement expect a default QRect.
 */
#include <gtest/gtest.h>

#include "RovaTool/preview/OverlayPlacement.h"

namespace {

TEST(OverlayPlacement, Fits) {
  // Opposite shapes, so that scaling by width and by height differ: fit 1 scales 400x100 by the
  // smaller of 640/400 and 480/100, 1.6, giving 640x160 at y = (480 - 160) / 2 = 160.
  const QSize wide(400, 100);
  const QSize tall(100, 400);
  const QSize window(640, 480);
  const QSize video(1920, 1080);
  const struct {
    const char* name;
    OverlayPlacementInputs inputs;
    QRect expected;
  } cases[] = {
      {"fit 1, wide image", {1, wide, window, video, 0, 0}, {0, 160, 640, 160}},
      {"fit 1, tall image", {1, tall, window, video, 0, 0}, {260, 0, 120, 480}},
      {"fit 2, wide image", {2, wide, window, video, 0, 0}, {-640, 0, 1920, 480}},
      {"fit 3, tall image", {3, tall, window, video, 0, 0}, {0, -1040, 640, 2560}},
      {"fit 4, wide image", {4, wide, window, video, 0, 0}, {-640, 0, 1920, 480}},
      {"fit 5", {5, wide, window, video, 0, 0}, {0, 0, 640, 480}},
      // The corner at (960, 540) of the picture; the size scaled by 640/1920
      // and 480/1080.
      {"fit 0", {0, QSize(640, 480), window, video, 960, 540}, {320, 240, 213, 213}},
      {"fit 0 without a picture size", {0, wide, window, QSize(0, 0), 960, 540}, {}},
      {"unknown fit", {6, wide, window, video, 0, 0}, {}},
      {"empty image", {1, QSize(0, 100), window, video, 0, 0}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(OverlayPlacement(c.inputs), c.expected) << c.name;
}

}  // namespace
