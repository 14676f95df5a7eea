// The level meter's bars and peak markers as rectangles, levels outside the
// scale included.

#include "JovFilePlayer/preview/levelmeter/LevelMeterGeometry.h"

#include <gtest/gtest.h>

namespace {

// A 40 x 208 strip: bars 8 pixels wide at x 8 and 24 (1.0 DPI), usable height 200.
constexpr QSize kStrip{40, 208};
constexpr int kImage = 600;

TEST(LevelMeterGeometryTest, BarsRiseFromTheBottomByTheirLevelAndStopAtTheTop) {
  const struct {
    double level;
    std::optional<QRect> target;
    int sourceTop;
  } cases[] = {
      {kNoLevel, std::nullopt, 0},
      {-60.0, std::nullopt, 0},
      {-75.0, std::nullopt, 0},
      {-30.0, QRect(8, 108, 8, 100), 300},  // half the height: the lower half of the scale
      {0.0, QRect(8, 8, 8, 200), 0},
      // Above 0 dB the bar is full and reads no row above the image.
      {6.0, QRect(8, 8, 8, 200), 0},
      {1000.0, QRect(8, 8, 8, 200), 0},
  };
  for (const auto& c : cases) {
    const std::optional<LevelMeterStrip> bar = LevelBar(c.level, 0, kStrip, kImage, 1.0f, 1.0f);
    ASSERT_EQ(bar.has_value(), c.target.has_value()) << c.level;
    if (!bar) continue;
    EXPECT_EQ(bar->target, *c.target) << c.level;
    EXPECT_EQ(bar->sourceTop, c.sourceTop) << c.level;
    EXPECT_EQ(bar->sourceTop + bar->sourceHeight, kImage) << "down to the image's bottom row";
  }
  EXPECT_EQ(LevelBar(-30.0, 1, kStrip, kImage, 1.0f, 1.0f)->target, QRect(24, 108, 8, 100)) << "the right channel";
}

TEST(LevelMeterGeometryTest, PeakMarkersAreTwoPixelsAtTheirLevelWithinTheImage) {
  const struct {
    double peak;
    float scale;
    std::optional<QRect> target;
    int sourceTop, sourceHeight;
  } cases[] = {
      {kNoLevel, 1.0f, std::nullopt, 0, 0},
      {-12.0, 1.0f, QRect(8, 48, 8, 2), 120, 6},
      {3.0, 1.0f, QRect(8, 8, 8, 2), 0, 6},
      // Just above the floor: the bottom row, never past it.
      {-59.999, 1.0f, QRect(8, 208, 8, 2), 599, 1},
      {-12.0, 1.5f, QRect(12, 52, 6, 3), 120, 9},
  };
  for (const auto& c : cases) {
    const QSize client = c.scale == 1.0f ? kStrip : QSize(48, 212);
    const std::optional<LevelMeterStrip> marker = PeakMarker(c.peak, 0, client, kImage, c.scale, c.scale);
    ASSERT_EQ(marker.has_value(), c.target.has_value()) << c.peak;
    if (!marker) continue;
    EXPECT_EQ(marker->target, *c.target) << c.peak;
    EXPECT_EQ(marker->sourceTop, c.sourceTop) << c.peak;
    EXPECT_EQ(marker->sourceHeight, c.sourceHeight) << c.peak;
  }
}

TEST(LevelMeterGeometryTest, AStripTooSmallOrWithoutAnImageDrawsNothing) {
  EXPECT_FALSE(LevelBar(0.0, 0, QSize(20, 208), kImage, 1.0f, 1.0f));
  EXPECT_FALSE(LevelBar(0.0, 0, QSize(32, 8), kImage, 1.0f, 1.0f));
  EXPECT_FALSE(PeakMarker(0.0, 0, kStrip, 0, 1.0f, 1.0f));
}

}  // namespace
