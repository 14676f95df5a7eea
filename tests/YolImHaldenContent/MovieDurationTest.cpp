// The movie length from a reader's frame count and frame rate.

#include <gtest/gtest.h>

#include "RovaVideoInfo.h"
#include "YolImHaldenContent/MovieDuration.h"

namespace {

TEST(MovieDuration, FramesBecomeMillisecondsAtTheStatedRate) {
  struct Case {
    INT frames;
    UINT64 rate;
    std::optional<LONG> expected;
  };
  const Case cases[] = {
      {50, RovaMakePair(25, 1), 2000},
      {30000, RovaMakePair(30000, 1001), 1001000},
      {7, RovaMakePair(3, 1), 2333},
      // A file that states no rate gives no duration rather than a division by zero.
      {50, RovaMakePair(0, 1), std::nullopt},
      {50, RovaMakePair(0, 0), std::nullopt},
      // Terms no 64-bit product holds are still computed without overflow.
      {0x7FFFFFFF, RovaMakePair(1, 0xFFFFFFFF),
       static_cast<LONG>(static_cast<INT64>(static_cast<__int128>(0x7FFFFFFF) * 1000 * 0xFFFFFFFFu))},
  };
  for (const Case& c : cases) EXPECT_EQ(FramesToMilliseconds(c.frames, c.rate), c.expected) << c.frames;
}

}  // namespace
