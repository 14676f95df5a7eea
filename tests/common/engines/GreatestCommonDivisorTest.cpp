#include "common/engines/GreatestCommonDivisor.h"

#include <gtest/gtest.h>

namespace {

TEST(GreatestCommonDivisor, ReducesRatesAndRatios) {
  const struct {
    UINT a, b, expected;
  } cases[] = {{30000, 1001, 1},   {1920, 1080, 120}, {0, 7, 7},
               {7, 0, 7},          {0, 0, 0},         {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
               {48000, 44100, 300}};
  for (const auto& c : cases) EXPECT_EQ(GreatestCommonDivisor(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

}  // namespace
