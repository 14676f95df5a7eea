/*
 * Checks that UMC::BitWriter packs bits from the top of each byte, leaves skipped bits as they
 * were, and refuses whatever would pass the end of its span without moving its position.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>

#include "ZemMuxer/utilities/BitWriter.h"

namespace {

TEST(BitWriter, WritesMostSignificantBitFirst) {
  std::array<std::uint8_t, 4> bytes{0xFF, 0xFF, 0xFF, 0xFF};
  UMC::BitWriter writer(bytes);
  ASSERT_EQ(writer.PutBits(0b010, 3), UMC::UMC_OK);
  ASSERT_EQ(writer.PutBits(0x1F, 5), UMC::UMC_OK);
  ASSERT_EQ(writer.PutBits(0xABCD, 16), UMC::UMC_OK);
  ASSERT_EQ(writer.SkipBits(4), UMC::UMC_OK);
  ASSERT_EQ(writer.PutBits(0, 4), UMC::UMC_OK);
  // 010 and 11111 make 0x5F, then come AB and CD. The skipped half byte keeps its ones and the
  // next is cleared, giving 0xF0.
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0x5F, 0xAB, 0xCD, 0xF0}));
  EXPECT_EQ(writer.BitPosition(), 32u);
  EXPECT_EQ(writer.BytesUsed(), 4u);
}

TEST(BitWriter, NeverWritesPastTheEndOfItsRange) {
  struct Case {
    const char* name;
    int before;  // bits written first
    int count;
    UMC::Status expected;
  };
  // The range is 24 bits: 8 + 16 just fits, 9 + 16 = 25 does not.
  const Case cases[] = {
      {"exactly to the end", 8, 16, UMC::UMC_OK},
      {"one bit beyond", 9, 16, UMC::UMC_ERR_NOT_ENOUGH_BUFFER},
      {"32 bits into 24", 0, 32, UMC::UMC_ERR_NOT_ENOUGH_BUFFER},
      {"nothing at the end", 24, 0, UMC::UMC_OK},
      {"more than 32 bits", 0, 33, UMC::UMC_ERR_INVALID_PARAMS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<std::uint8_t, 4> bytes{0, 0, 0, 0x77};  // the last byte lies outside the range
    UMC::BitWriter writer(std::span<std::uint8_t>(bytes).first(3));
    for (int bit = 0; bit < c.before; ++bit) ASSERT_EQ(writer.PutBits(1, 1), UMC::UMC_OK);
    EXPECT_EQ(writer.PutBits(0xFFFFFFFF, c.count), c.expected);
    EXPECT_EQ(bytes[3], 0x77);
    // A refused write must not advance the position, not even partly.
    EXPECT_EQ(writer.BitPosition(), static_cast<std::uint64_t>(c.before + (c.expected == UMC::UMC_OK ? c.count : 0)));
  }
  std::array<std::uint8_t, 2> bytes{};
  UMC::BitWriter writer(bytes);
  EXPECT_EQ(writer.SkipBits(17), UMC::UMC_ERR_NOT_ENOUGH_BUFFER);
  EXPECT_EQ(writer.SkipBits(UINT64_MAX), UMC::UMC_ERR_NOT_ENOUGH_BUFFER);
  // Still fits because the two refused skips left the position at 0.
  EXPECT_EQ(writer.SkipBits(16), UMC::UMC_OK);
}

}  // namespace
