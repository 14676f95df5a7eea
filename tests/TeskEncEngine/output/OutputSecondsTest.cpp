// The seconds a stream of the output spans, in whole seconds of 27 MHz ticks.

#include <gtest/gtest.h>

#include "TeskEncEngine/output/OutputSeconds.h"

namespace {

// Checks that SecondsBetween rounds down and gives 0 when the first time is missing or the last
// lies before it.
TEST(OutputSecondsTest, CountsWholeSecondsFromTheFirstTime) {
  constexpr INT64 kSecond = 27000000;
  struct Case {
    const char* name;
    INT64 first;
    INT64 last;
    std::uint32_t seconds;
  };
  // From 10 s to 12.5 s is 2.5 s, counted as 2. The 90000 s row spans 2,430,000,000,000 ticks, far
  // beyond 32 bits.
  const Case cases[] = {
      {"no first time yet", -1, 5 * kSecond, 0},
      {"last before first", 3 * kSecond, 2 * kSecond, 0},
      {"one time only", 7 * kSecond, 7 * kSecond, 0},
      {"a tick short of a second", 0, kSecond - 1, 0},
      {"a second exactly", 0, kSecond, 1},
      {"counted from the first time", 10 * kSecond, 12 * kSecond + kSecond / 2, 2},
      {"longer than a day", kSecond, 90001 * kSecond, 90000},
  };
  for (const Case& c : cases) EXPECT_EQ(SecondsBetween(c.first, c.last), c.seconds) << c.name;
}

}  // namespace
