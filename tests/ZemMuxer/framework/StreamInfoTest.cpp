/*
 * Checks two pieces of arithmetic against fixed values: bringing a ratio to lowest terms in place,
 * and converting times between seconds, the 90 kHz clock and the 27 MHz clock.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "ZemMuxer/framework/StreamInfo.h"
#include "ZemMuxer/framework/TimeBases.h"

namespace {

TEST(ReduceRatio, DividesByTheGreatestCommonDivisor) {
  struct Case {
    std::uint32_t horizontal;
    std::uint32_t vertical;
    std::uint32_t expectedHorizontal;
    std::uint32_t expectedVertical;
  };
  // With one side zero the other side is the divisor, so 5:0 becomes 1:0 and 0:7 becomes 0:1,
  // while 0:0 has to come back unchanged.
  for (const Case& c :
       {Case{0, 0, 0, 0}, Case{16, 12, 4, 3}, Case{5, 0, 1, 0}, Case{0, 7, 0, 1}, Case{60000, 2002, 30000, 1001},
        Case{1, 1, 1, 1}, Case{4, 3, 4, 3}, Case{0xFFFFFFFE, 0xFFFFFFFE, 1, 1}}) {
    std::uint32_t horizontal = c.horizontal;
    std::uint32_t vertical = c.vertical;
    UMC::ReduceRatio(horizontal, vertical);
    EXPECT_EQ(horizontal, c.expectedHorizontal) << c.horizontal << ":" << c.vertical;
    EXPECT_EQ(vertical, c.expectedVertical) << c.horizontal << ":" << c.vertical;
  }
}

TEST(TimeBases, ConvertBetweenTicksAndSecondsKeepingNoTime) {
  EXPECT_EQ(UMC::SecondsFrom90kHz(-1), -1.0);
  EXPECT_EQ(UMC::SecondsFrom27MHz(-1), -1.0);
  EXPECT_EQ(UMC::Ticks90kHzFromSeconds(-1.0), -1);
  EXPECT_EQ(UMC::Ticks90kHzFrom27MHz(-1), -1);

  EXPECT_DOUBLE_EQ(UMC::SecondsFrom90kHz(135000), 1.5);
  EXPECT_DOUBLE_EQ(UMC::SecondsFrom27MHz(27000000LL * 3600 * 30), 3600.0 * 30);
  EXPECT_EQ(UMC::Ticks90kHzFromSeconds(1001.0 / 30000), 3003);
  EXPECT_EQ(UMC::Ticks90kHzFromSeconds(UMC::SecondsFrom90kHz(123456789)), 123456789);
  EXPECT_EQ(UMC::Ticks90kHzFrom27MHz(900900), 3003);
  // One 90 kHz tick is 300 ticks of 27 MHz, so -600 gives exactly -2. -601 has to round down to
  // -3, where plain integer division would stop at -2.
  EXPECT_EQ(UMC::Ticks90kHzFrom27MHz(-600), -2);
  EXPECT_EQ(UMC::Ticks90kHzFrom27MHz(-601), -3);
}

}  // namespace
