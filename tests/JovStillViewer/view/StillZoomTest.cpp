// The zoom arithmetic of the still view, as tables.

#include <gtest/gtest.h>

#include <cmath>

#include "JovStillViewer/view/StillZoom.h"

namespace {

using namespace still_zoom;

TEST(StillZoomTest, ExponentsAreHeldBetweenTenAndOneThousandPercent) {
  const struct {
    double exponent;
    double clamped;
  } cases[] = {{0.2, 0.5}, {0.5, 0.5}, {1.0, 1.0}, {1.25, 1.25}, {1.5, 1.5}, {2.3, 1.5}, {-1.0, 0.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Clamp(c.exponent), c.clamped) << c.exponent;
  EXPECT_NEAR(Percent(0.5), 10.0, 1e-9);
  EXPECT_NEAR(Percent(1.0), 100.0, 1e-9);
  EXPECT_NEAR(Percent(1.5), 1000.0, 1e-6);
  EXPECT_EQ(static_cast<int>(Percent(1.25)), 316);
  // Ten wheel notches of 0.01 from 100 %.
  EXPECT_EQ(static_cast<int>(Percent(1.0 + 10 * 0.01)), 158);
}

TEST(StillZoomTest, FitTakesTheTighterAxisAndGivesNoZoomWithoutAStill) {
  const struct {
    QSize area;
    QSize still;
    double percent;
  } cases[] = {
      {{320, 240}, {640, 480}, 50.0},    {{400, 240}, {640, 480}, 50.0},  {{640, 480}, {640, 480}, 100.0},
      {{2000, 1500}, {10, 10}, 15000.0}, {{300, 300}, {4000, 3000}, 7.5},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Percent(FitExponent(c.area, c.still)), c.percent, 1e-6) << c.still.width() << "x" << c.still.height();
  }
  EXPECT_EQ(FitExponent({320, 240}, {}), 1.0);
  // What the view shows for the small still: the largest scale.
  EXPECT_NEAR(Percent(Clamp(FitExponent({2000, 1500}, {10, 10}))), 1000.0, 1e-6);
}

TEST(StillZoomTest, StillAndClientCoordinatesMapBothWays) {
  // Centred: 100 still pixels at 50 % in a 200-pixel client start at 75.
  const Axis centred{100, 200, 0, 0.5};
  EXPECT_EQ(StillToClient(0, centred), 75);
  EXPECT_EQ(StillToClient(100, centred), 125);
  EXPECT_EQ(ClientToStill(75, centred), 0);
  EXPECT_EQ(ClientToStill(100, centred), 50);
  // Scrolled: 1000 still pixels at 200 % in a 300-pixel client scrolled by 500.
  const Axis scrolled{1000, 300, 500, 2.0};
  EXPECT_EQ(StillToClient(250, scrolled), 0);
  EXPECT_EQ(StillToClient(300, scrolled), 100);
  EXPECT_EQ(ClientToStill(100, scrolled), 300);
  for (int client = 0; client < 300; client += 37) {
    EXPECT_EQ(StillToClient(ClientToStill(client, scrolled), scrolled), client - client % 2) << client;
  }
}

TEST(StillZoomTest, TheAnchorKeepsItsStillPointWhenTheExtentGrows) {
  // A client of 400 over a total of 800 scrolled by 100; zooming to 1600
  // keeps the point under the anchor 200 (still point 300 of 800, 600 of 1600).
  const int scroll = AnchoredScroll(200, 100, 800, 1600, 400);
  EXPECT_EQ(scroll, 400);
  EXPECT_EQ((scroll + 200) * 800 / 1600, 300);
  // A total that fits the client leaves the position alone.
  EXPECT_EQ(AnchoredScroll(200, 0, 800, 400, 400), 0);
}

TEST(StillZoomTest, ClippingIsCutToTheStill) {
  const struct {
    QRect rect;
    QRect clamped;
  } cases[] = {
      {{-20, -10, 100, 50}, {0, 0, 80, 40}},
      {{600, 400, 100, 200}, {600, 400, 40, 80}},
      {{10, 10, 20, 20}, {10, 10, 20, 20}},
      {{700, 10, 20, 20}, {}},
      {{-50, -50, 40, 40}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ClampToStill(c.rect, {640, 480}), c.clamped) << c.rect.x() << "," << c.rect.y();
}

}  // namespace
