// The frame rate of a recorder file from its sample durations: exact
// indexes, jittered ones, dropped frames, ties and broken zero entries.

#include <gtest/gtest.h>

#include <vector>

#include "RovaReader/mp4/SampleIndexFrameRate.h"
#include "RovaVideoInfo.h"

namespace {

// count copies of each duration, in the order given.
std::vector<INT64> Durations(std::initializer_list<std::pair<INT64, int>> runs) {
  std::vector<INT64> out;
  for (const auto& [duration, count] : runs) out.insert(out.end(), static_cast<std::size_t>(count), duration);
  return out;
}

struct RateCase {
  const char* name;
  std::vector<INT64> durations;
  INT64 frameDuration;
  UINT64 rate;
};

std::vector<RateCase> Cases() {
  return {
      {"EqualDurations", Durations({{450450, 500}}), 450450, RovaMakePair(60000, 1001)},
      // 96 % exact, the rest a tick or two off: the mode is taken as it is.
      {"MostlyExactWithJitter", Durations({{450450, 96}, {450449, 2}, {450452, 2}}), 450450, RovaMakePair(60000, 1001)},
      // A clock that alternates around the true period: the mean of the band.
      {"AlternatingJitter", Durations({{450000, 50}, {450900, 50}}), 450450, RovaMakePair(60000, 1001)},
      {"SpreadJitter", Durations({{900899, 30}, {900900, 40}, {900901, 30}}), 900900, RovaMakePair(30000, 1001)},
      // Dropped frames leave double durations outside the band: not averaged.
      {"DroppedFramesOutsideBand", Durations({{900900, 80}, {1801800, 20}}), 900900, RovaMakePair(30000, 1001)},
      // Equally frequent durations: the smallest is the mode, so the band
      // around it leaves the larger out.
      {"TieTakesSmallest", Durations({{900900, 50}, {1001000, 50}}), 900900, RovaMakePair(30000, 1001)},
      // Zero entries outnumber the real ones; they are not durations.
      {"ZeroEntriesIgnored", Durations({{0, 60}, {1080000, 40}}), 1080000, RovaMakePair(25, 1)},
      {"NegativeEntriesIgnored", Durations({{-5, 60}, {1080000, 40}}), 1080000, RovaMakePair(25, 1)},
      {"OnlyZeros", Durations({{0, 10}}), 0, 0},
      {"Empty", {}, 0, 0},
  };
}

TEST(SampleIndexFrameRateTest, FrameDurationAndRateOfEveryIndexShape) {
  for (const RateCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FrameDurationFromSampleDurations(c.durations), c.frameDuration);
    EXPECT_EQ(FrameRateFromSampleDurations(nullptr, c.durations), c.rate);
  }
}

}  // namespace
