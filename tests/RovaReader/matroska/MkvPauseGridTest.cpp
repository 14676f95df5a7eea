// The rate the frames of a Matroska stream with a pause keep, from block
// times rounded to 1 ms as ffmpeg's muxer writes them: the declared rate
// while it gives each picture outside the pause a frame of its own, else
// the rate of the pictures' own steps, so that the pause spans as many
// frames as at that rate.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RovaReader/matroska/MkvPauseGrid.h"
#include "RovaVideoInfo.h"

namespace {

struct PauseCase {
  const char* name;
  double picturesPerSecond;
  UINT64 declared;
  // Pictures the stream leaves out after the first second, one in this
  // many; 0 for none.
  int droppedEvery;
  UINT64 expected;
  int pauseFrames;
  int pictures = 240;
};

// The pictures with three seconds without any after the first half, their
// times rounded to whole milliseconds, in 100 ns units.
std::vector<INT64> PausedTimes(const PauseCase& test) {
  std::vector<INT64> times;
  for (int n = 0, kept = 0; kept < test.pictures; ++n) {
    if (test.droppedEvery > 0 && n > 30 && n % test.droppedEvery == 0) continue;
    const double seconds = n / test.picturesPerSecond + (2 * kept >= test.pictures ? 3.0 : 0.0);
    times.push_back(static_cast<INT64>(std::llround(seconds * 1000)) * 10'000);
    ++kept;
  }
  return times;
}

const PauseCase kCases[] = {
    {"declared right", 30, RovaMakePair(30, 1), 0, RovaMakePair(30, 1), 90},
    {"NTSC declared right", 30000.0 / 1001, RovaMakePair(30000, 1001), 0, RovaMakePair(30000, 1001), 90},
    {"60 declared right", 60, RovaMakePair(60, 1), 0, RovaMakePair(60, 1), 180},
    {"dropped pictures declared right", 30, RovaMakePair(30, 1), 7, RovaMakePair(30, 1), 90},
    // Too few steps for their mean to tell the rate from rounded times.
    {"few NTSC pictures declared right", 30000.0 / 1001, RovaMakePair(30000, 1001), 0, RovaMakePair(30000, 1001), 90,
     4},
    // A copy of a paused recording declares its mean rate: 240 pictures
    // over 11 seconds.
    {"mean over the pause", 30, RovaMakePair(22, 1), 0, RovaMakePair(30, 1), 90},
    {"NTSC mean over the pause", 30000.0 / 1001, RovaMakePair(22, 1), 0, RovaMakePair(30000, 1001), 90},
    {"25 declared 30", 25, RovaMakePair(30, 1), 0, RovaMakePair(25, 1), 75},
    {"60 declared 30", 60, RovaMakePair(30, 1), 0, RovaMakePair(60, 1), 180},
};

TEST(MkvPauseGridTest, FramesKeepTheRateThatGivesEachPictureItsOwnFrame) {
  for (const PauseCase& test : kCases) {
    SCOPED_TRACE(test.name);
    const std::vector<INT64> times = PausedTimes(test);
    const MkvPauseGrid placed = PlaceMkvPauses(times, test.declared, nullptr);
    EXPECT_EQ(placed.rate, test.expected) << RovaPairFirst(placed.rate) << "/" << RovaPairSecond(placed.rate);
    ASSERT_TRUE(placed.grid.HasGaps());
    const int lastBefore = test.pictures / 2 - 1;
    EXPECT_EQ(placed.grid.LastFrameOf(lastBefore) - placed.grid.FirstFrameOf(lastBefore), test.pauseFrames);
    EXPECT_EQ(placed.grid.FirstFrameOf(lastBefore + 1), placed.grid.LastFrameOf(lastBefore) + 1);
  }
}

TEST(MkvPauseGridTest, NothingIsPlacedWithoutAPauseOrARate) {
  std::vector<INT64> steady;
  for (int n = 0; n < 240; ++n) steady.push_back(static_cast<INT64>(std::llround(n / 30.0 * 1000)) * 10'000);
  EXPECT_FALSE(PlaceMkvPauses(steady, RovaMakePair(22, 1), nullptr).grid.HasGaps());
  EXPECT_FALSE(PlaceMkvPauses(PausedTimes(kCases[0]), RovaMakePair(30, 0), nullptr).grid.HasGaps());
  EXPECT_FALSE(PlaceMkvPauses(PausedTimes(kCases[0]), RovaMakePair(0, 1), nullptr).grid.HasGaps());
}

}  // namespace
