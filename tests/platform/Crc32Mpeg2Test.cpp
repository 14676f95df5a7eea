#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/ipp/Crc32Mpeg2.h"

namespace {

TEST(Crc32Mpeg2, MatchesTheCheckValueAndARealTable) {
  const std::array<std::uint8_t, 9> digits{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(platform::Crc32Mpeg2(digits.data(), digits.size()), 0x0376E6E7u);
  // A PAT section of one program (number 1, PMT PID 0x1000) as FFmpeg writes it.
  std::array<std::uint8_t, 16> pat{0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00,
                                   0x00, 0x01, 0xF0, 0x00, 0x2A, 0xB1, 0x04, 0xB2};
  EXPECT_EQ(platform::Crc32Mpeg2(pat.data(), 12), 0x2AB104B2u);
  EXPECT_EQ(platform::Crc32Mpeg2(pat.data(), pat.size()), 0u);
  EXPECT_EQ(platform::Crc32Mpeg2(pat.data(), 0), 0xFFFFFFFFu);
}

}  // namespace
