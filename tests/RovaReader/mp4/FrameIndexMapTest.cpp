// Presented frame indexes against container sample indexes and their time
// stamps, for matching rates, a presented rate corrected away from the
// container's, a snapped rate, and a stream without a container rate.

#include <gtest/gtest.h>

#include <limits>
#include "RovaReader/mp4/FrameIndexMap.h"
#include "RovaVideoInfo.h"

namespace {

TEST(FrameIndexMapTest, ContainerRateIsCountOverDurationReduced) {
  struct Case {
    const char* name;
    UINT count;
    double seconds;
    std::optional<ContainerFrameRate> rate;
  };
  const Case cases[] = {
      {"NtscTwoSeconds", 60, 2.002, ContainerFrameRate{30000, 1001}},
      {"Pal", 250, 10.0, ContainerFrameRate{25, 1}},
      {"Film", 48, 2.0, ContainerFrameRate{24, 1}},
      {"NoSamples", 0, 2.0, std::nullopt},
      {"NoDuration", 60, 0.0, std::nullopt},
      {"DurationBelowOneNanosecond", 60, 1e-10, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rate = ContainerFrameRateOf(c.count, c.seconds);
    ASSERT_EQ(rate.has_value(), c.rate.has_value());
    if (!rate) continue;
    EXPECT_EQ(rate->numerator, c.rate->numerator);
    EXPECT_EQ(rate->denominator, c.rate->denominator);
  }
}

TEST(FrameIndexMapTest, IndexesTimeStampsAndTotals) {
  constexpr INT64 kStart = 1000;
  struct Case {
    const char* name;
    UINT64 presented;
    std::optional<ContainerFrameRate> container;
    INT presentedIndex;
    INT containerIndex;
    INT64 timeStamp;  // of containerIndex
    UINT samples;
    INT total;
  };
  const Case cases[] = {
      {"SameRate", RovaMakePair(30000, 1001), ContainerFrameRate{30000, 1001}, 89, 89, kStart + 89 * 900900, 600, 600},
      // A recorder file whose container says 60/1 but whose samples are 59.94:
      // the presented count is the corrected one.
      {"CorrectedDown", RovaMakePair(60000, 1001), ContainerFrameRate{60, 1}, 1000, 1001, kStart + 1001 * 450000, 6000,
       5994},
      // Half the rate presented: every other sample.
      {"HalfRate", RovaMakePair(25, 1), ContainerFrameRate{50, 1}, 7, 14, kStart + 14 * 540000, 500, 250},
      {"NoContainerRate", RovaMakePair(25, 1), std::nullopt, 7, 7, kStart + 7 * 1080000, 500, 500},
      // A decoder that found no rate: frames are the container's samples.
      {"NoPresentedRate", RovaMakePair(0, 0), ContainerFrameRate{25, 1}, 7, 7, kStart + 7 * 1080000, 500, 500},
      {"NoRateAtAll", RovaMakePair(0, 0), std::nullopt, 7, 7, kStart, 500, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameIndexMap map(c.presented, c.container, kStart);
    EXPECT_EQ(map.ContainerIndex(c.presentedIndex), c.containerIndex);
    EXPECT_EQ(map.PresentedIndex(c.containerIndex), c.presentedIndex);
    EXPECT_EQ(map.TimeStampOf(c.containerIndex), c.timeStamp);
    EXPECT_EQ(map.TotalFrames(c.samples), c.total);
  }
}

TEST(FrameIndexMapTest, IndexesRoundToTheNearestSample) {
  // 29.97 presented over a 30/1 container: presented i is sample 1.001 i.
  const FrameIndexMap map(RovaMakePair(30000, 1001), ContainerFrameRate{30, 1}, 0);
  EXPECT_EQ(map.ContainerIndex(499), 499);  // 499.499
  EXPECT_EQ(map.ContainerIndex(500), 501);  // 500.5, half rounds up
  EXPECT_EQ(map.PresentedIndex(501), 500);  // 500.4995
}

TEST(FrameIndexMapTest, IndexesNoStreamCanHoldAreRefused) {
  // Sixty samples said to last since 1970 at 30 presented frames a second.
  const FrameIndexMap stretched(RovaMakePair(30, 1), ContainerFrameRateOf(60, 1.7e9), 0);
  EXPECT_EQ(stretched.TotalFrames(60), std::numeric_limits<INT>::max());
  EXPECT_EQ(stretched.PresentedIndex(59), -1);
  const FrameIndexMap sparse(RovaMakePair(1, 1000), ContainerFrameRate{1'000'000, 1}, 0);
  EXPECT_EQ(sparse.ContainerIndex(std::numeric_limits<INT>::max()), -1);
  EXPECT_EQ(sparse.ContainerIndex(-5), -1);
}

}  // namespace
