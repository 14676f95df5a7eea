// The preview's zoom, pan, layout-code and pane arithmetic as tables.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "JovFilePlayer/preview/window/PreviewLayoutCodes.h"
#include "JovFilePlayer/preview/window/PreviewPaneLayout.h"
#include "JovFilePlayer/preview/window/PreviewZoom.h"

namespace {

TEST(PreviewZoomTest, OneNotchFromOneTimesGivesAHundredToThePowerOf101OverAHundred) {
  // A notch is 120 wheel units and adds 0.01 to the exponent. The factor is 100 to that exponent,
  // divided by 100, so 1.0 gives 1x and 1.5 gives 10x.
  const double exponent = ZoomExponentAfterWheel(1.0, 120);
  EXPECT_DOUBLE_EQ(exponent, 1.01);
  EXPECT_DOUBLE_EQ(ZoomFactor(exponent), std::pow(100.0, 1.01) / 100.0);
  EXPECT_DOUBLE_EQ(ZoomFactor(1.0), 1.0);
  EXPECT_DOUBLE_EQ(ZoomFactor(1.5), 10.0);
  // Two notches back take off 0.02.
  EXPECT_DOUBLE_EQ(ZoomExponentAfterWheel(1.2, -240), 1.18);
  EXPECT_EQ(ClampZoomExponent(1.7), 1.5) << "never past 10x";
  EXPECT_EQ(ClampZoomExponent(0.4), 1.0) << "never below 1x";
}

TEST(PreviewZoomTest, OffsetsStayBetweenTheWindowLessTheZoomedPictureAndZeroOverPansAndZooms) {
  // The fixed seed makes the same 2000 steps run each time, so the step number in a failure can be
  // reproduced.
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> pan(-400.0, 400.0);
  // Up to 30 notches shift the exponent by 0.3 in a range only 0.5 wide, so both clamps are hit
  // often.
  std::uniform_int_distribution<int> notches(-30, 30);
  std::uniform_real_distribution<double> place(0.0, 1.0);
  const QSize size(640, 360);
  QPointF offsets(0, 0);
  double exponent = 1.0;
  for (int step = 0; step < 2000; ++step) {
    if (step % 3 == 0) {
      // The old factor is taken before the exponent changes, since ZoomedOffsets needs both to
      // keep the cursor's point in place.
      const double before = ZoomFactor(exponent);
      exponent = ClampZoomExponent(ZoomExponentAfterWheel(exponent, notches(random) * 120));
      const QPointF point(place(random) * 640, place(random) * 360);
      offsets = ClampPanOffsets(ZoomedOffsets(point, offsets, size, size, before, ZoomFactor(exponent)), size,
                                ZoomFactor(exponent));
    } else {
      offsets = ClampPanOffsets(offsets + QPointF(pan(random), pan(random)), size, ZoomFactor(exponent));
    }
    const double factor = ZoomFactor(exponent);
    ASSERT_LE(offsets.x(), 0.0) << step;
    ASSERT_LE(offsets.y(), 0.0) << step;
    // At 10x the lowest x offset is 640 - 6400 = -5760, which puts the picture's right edge on the
    // window's. The small tolerance allows for rounding.
    ASSERT_GE(offsets.x(), 640 - 640 * factor - 1e-3) << step;
    ASSERT_GE(offsets.y(), 360 - 360 * factor - 1e-3) << step;
    // Exact comparison works because the clamp returns exactly 1.0 at its lower end. The allowed
    // offsets then shrink to zero alone.
    if (exponent == 1.0) {
      ASSERT_EQ(offsets, QPointF(0, 0)) << "at 1x nothing moves";
    }
  }
}

TEST(PreviewZoomTest, ZoomingKeepsThePointUnderTheCursorAndAResizeRecentres) {
  const QSize size(640, 360);
  const QPointF point(100, 300);
  const QPointF before(-50, -20);
  const double from = ZoomFactor(1.1);
  const double to = ZoomFactor(1.2);
  // The distance from offset to cursor grows by the ratio of the factors, here 100 to the power
  // 0.1, about 1.585. For x, 150 becomes about 237.7, so the offset moves from -50 to about
  // -137.7.
  const QPointF after = ZoomedOffsets(point, before, size, size, from, to);
  // The picture's fraction under the point is the same before and after.
  EXPECT_NEAR((point.x() - before.x()) / (640 * from), (point.x() - after.x()) / (640 * to), 1e-9);
  EXPECT_NEAR((point.y() - before.y()) / (360 * from), (point.y() - after.y()) / (360 * to), 1e-9);
  // At the same factor a window 100 wider keeps the centre's fraction of the
  // wider picture and re-centres by half the change: 320 - 370 x 740 / 640 + 50.
  const QPointF centre(320, 180);
  const QPointF resized = ZoomedOffsets(centre, before, size, QSize(740, 360), from, from);
  EXPECT_NEAR(resized.x(), -57.8125, 1e-9);
  // The height did not change, so y keeps its offset.
  EXPECT_NEAR(resized.y(), before.y(), 1e-9);
  // With an empty old size there is no fraction to keep, and dividing by it must be avoided; the
  // offsets start at zero.
  EXPECT_EQ(ZoomedOffsets(centre, before, QSize(0, 0), size, from, to), QPointF(0, 0)) << "never measured";
}

TEST(PreviewZoomTest, ThePreviewRectangleIsTheZoomedPictureOrNothingWithoutFrames) {
  // The offsets are cut toward zero: -10.5 becomes -10 and -3.2 becomes -3, where rounding down
  // would give -11 and -4.
  EXPECT_EQ(PreviewRectangle({-10.5, -3.2}, {640, 360}, 2.0, true), QRect(-10, -3, 1280, 720));
  EXPECT_EQ(PreviewRectangle({-10.5, -3.2}, {640, 360}, 2.0, false), QRect(0, 0, 0, 0));
}

TEST(PreviewLayoutCodesTest, CodesNameTheirChannelAndAClickMovesWithinTheGroup) {
  const struct {
    INT code, channel;
  } channels[] = {{0, 0}, {3, 3}, {16, 0}, {18, 2}, {35, 3}, {kEqualSplitLayout, 0}, {20, 0}, {-1, 0}};
  // The channel is the code's distance from its group's start at 0, 16 or 32. Codes outside the
  // groups, such as 20 and -1, and the equal split give channel 0.
  for (const auto& c : channels) EXPECT_EQ(ChannelOfLayout(c.code), c.channel) << c.code;

  // The second argument is the number of tracks. Code 18 means channel 2, which two tracks
  // numbered 0 and 1 do not have.
  EXPECT_EQ(StartupChannel(18, 2), 0) << "a channel the clip lacks is 0";
  EXPECT_EQ(StartupChannel(17, 2), 1);
  EXPECT_EQ(StartupChannel(33, 4), 1);

  const struct {
    INT layout, channel, after;
  } clicks[] = {{0, 1, 1}, {2, 0, 0}, {16, 3, 19}, {19, 1, 17}, {32, 1, 32}, {kEqualSplitLayout, 1, kEqualSplitLayout}};
  // In the groups at 0 and 16 a click keeps the group and changes the channel, so 16 with channel
  // 3 gives 19. The group at 32 and the equal split ignore clicks.
  for (const auto& c : clicks) EXPECT_EQ(LayoutAfterChannelClick(c.layout, c.channel), c.after) << c.layout;

  EXPECT_EQ(LayoutForCommand(343, 2), kEqualSplitLayout);
  EXPECT_EQ(LayoutForCommand(344, 2), 2);
  EXPECT_EQ(LayoutForCommand(345, 2), 18);
  EXPECT_EQ(LayoutForCommand(346, 2), 34);
  // A command past the four layout commands yields no layout, which differs from layout 0.
  EXPECT_EQ(LayoutForCommand(347, 2), std::nullopt);
}

TEST(PreviewPaneLayoutTest, TheMeterStripStaysAtTheRightBelowTheButtons) {
  const struct {
    QSize client;
    float scale;
    PreviewPaneLayout layout;
  } cases[] = {
      {{800, 600}, 1.0f, {{372, 4}, {0, 0, 768, 600}, {768, 32, 32, 568}}},
      {{800, 600}, 1.5f, {{364, 6}, {0, 0, 752, 600}, {752, 36, 48, 564}}},
      {{100, 50}, 1.0f, {{22, 4}, {0, 0, 68, 50}, {68, 32, 32, 18}}},
  };
  for (const auto& c : cases) {
    // The button size stays 24 while the gaps and the strip scale. At 1.5 the strip is 48, so the
    // buttons start at (800 - 72) / 2 = 364 and the meter at 24 + 12 = 36, leaving a height of
    // 564.
    const PreviewPaneLayout layout = MakePreviewPaneLayout(c.client, QSize(24, 24), c.scale, c.scale);
    EXPECT_EQ(layout.buttons, c.layout.buttons) << c.client.width() << " at " << c.scale;
    EXPECT_EQ(layout.render, c.layout.render);
    EXPECT_EQ(layout.meter, c.layout.meter);
  }
  EXPECT_TRUE(InformationPaneShown(1, 300));
  EXPECT_FALSE(InformationPaneShown(1, 0));
  EXPECT_FALSE(InformationPaneShown(0, 300));
}

}  // namespace
