#include <gtest/gtest.h>

#include <vector>

#include "RovaPlayer/control/PeakHold.h"

namespace {

TEST(PeakHoldTest, TheHoldIsTheFrameDurationInWholeMilliseconds) {
  struct Case {
    UINT numerator;
    UINT denominator;
    INT frames;
  };
  for (const Case c : {Case{30000, 1001, 33}, Case{30, 1, 33}, Case{60000, 1001, 16}, Case{25, 1, 40},
                       Case{24000, 1001, 41}, Case{0, 1, 0}, Case{0, 0, 0}})
    EXPECT_EQ(PeakHoldFrames(c.numerator, c.denominator), c.frames) << c.numerator << "/" << c.denominator;
}

TEST(PeakHoldTest, APeakStaysForTheHoldLessOneFrameThenFollowsTheLevel) {
  struct Case {
    const char* name;
    INT holdFrames;
    std::vector<double> levels;
    std::vector<double> peaks;
  };
  const Case cases[] = {
      // Held on the frame that set it and the two after it.
      {"quieter frames", 4, {-20, -30, -30, -30, -31, -32}, {-20, -20, -20, -30, -31, -32}},
      // A louder frame during the hold restarts it.
      {"louder during the hold", 4, {-20, -30, -10, -30, -30, -30, -30}, {-20, -20, -10, -10, -10, -30, -30}},
      // A rate with no frames holds nothing: the meter follows the level.
      {"no hold", 0, {-20, -30, -10, -40}, {-20, -30, -10, -40}},
      {"one frame", 1, {-20, -30, -10, -40}, {-20, -30, -10, -40}},
  };
  for (const Case& c : cases) {
    PeakHold hold;
    std::vector<double> peaks;
    for (const double level : c.levels) {
      hold.Update(level, c.holdFrames, false);
      peaks.push_back(hold.peak);
    }
    EXPECT_EQ(peaks, c.peaks) << c.name;
  }
}

TEST(PeakHoldTest, PausedFramesHoldNothing) {
  PeakHold hold;
  hold.Update(-10, 33, false);
  hold.Update(-5, 33, true);
  EXPECT_EQ(hold.peak, kMeterNoLevel);
  EXPECT_EQ(hold.hold, 0);
  hold.Update(-30, 33, false);
  EXPECT_EQ(hold.peak, -30);
}

}  // namespace
