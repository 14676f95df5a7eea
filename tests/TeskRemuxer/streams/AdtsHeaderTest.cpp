/*
 * Checks the seven-byte ADTS header built for an AAC frame field by field, the inputs that must
 * yield no header, and the test for a sync word at the start of a frame.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "TeskRemuxer/streams/AdtsHeader.h"

namespace {

// Reads count bits from bit first, counted from the top of the 56-bit header. For first 30 and
// count 13 the shift is 56 - 30 - 13 = 13 and the mask 0x1FFF. count must stay below 32.
std::uint32_t Bits(const AdtsHeader& header, int first, int count) {
  std::uint64_t all = 0;
  for (std::uint8_t byte : header) all = (all << 8) | byte;
  return static_cast<std::uint32_t>((all >> (56 - first - count)) & ((1u << count) - 1));
}

}  // namespace

TEST(AdtsHeaderTest, FieldsFollowTheRateChannelsAndLength) {
  const struct {
    std::uint32_t rate;
    std::uint32_t index;
  } rates[] = {{96000, 0}, {88200, 1}, {64000, 2}, {48000, 3},  {44100, 4}, {32000, 5}, {24000, 6},
               {22050, 7}, {16000, 8}, {12000, 9}, {11025, 10}, {8000, 11}, {7350, 12}};
  for (const auto& c : rates) {
    for (std::uint32_t channels : {1u, 2u, 6u, 7u}) {
      const auto header = MakeAdtsHeader(c.rate, channels, 371);
      ASSERT_TRUE(header) << c.rate;
      EXPECT_EQ(Bits(*header, 0, 12), 0xFFFu);
      EXPECT_EQ(Bits(*header, 12, 1), 0u);  // MPEG-4
      EXPECT_EQ(Bits(*header, 13, 2), 0u);  // layer
      EXPECT_EQ(Bits(*header, 15, 1), 1u);  // no CRC
      EXPECT_EQ(Bits(*header, 16, 2), 1u);  // AAC LC
      EXPECT_EQ(Bits(*header, 18, 4), c.index) << c.rate;
      EXPECT_EQ(Bits(*header, 23, 3), channels);
      // The length field includes the header: 371 + 7 = 378.
      EXPECT_EQ(Bits(*header, 30, 13), 378u);
      EXPECT_EQ(Bits(*header, 43, 11), 0x7FFu);
      EXPECT_EQ(Bits(*header, 54, 2), 0u);
    }
  }
}

TEST(AdtsHeaderTest, WhatAdtsCannotDescribeGetsNoHeader) {
  EXPECT_FALSE(MakeAdtsHeader(47952, 2, 100));
  EXPECT_FALSE(MakeAdtsHeader(48000, 8, 100));
  EXPECT_FALSE(MakeAdtsHeader(48000, 0, 100));
  // The length field has 13 bits, at most 8191: 8184 + 7 just fits and 8185 + 7 = 8192 does not.
  // For 0xFFFFFFFF a 32-bit sum would wrap to 6 and seem to fit.
  EXPECT_TRUE(MakeAdtsHeader(48000, 2, 8184));
  EXPECT_FALSE(MakeAdtsHeader(48000, 2, 8185));
  EXPECT_FALSE(MakeAdtsHeader(48000, 2, 0xFFFFFFFFu));
}

TEST(AdtsHeaderTest, SyncWordNeedsTwoBytesAndTheHighNibble) {
  const std::uint8_t adts[] = {0xFF, 0xF1};
  const std::uint8_t raw[] = {0xFF, 0xE1};
  EXPECT_TRUE(StartsWithAdtsSync(adts, 2));
  EXPECT_FALSE(StartsWithAdtsSync(adts, 1));
  EXPECT_FALSE(StartsWithAdtsSync(raw, 2));
}
