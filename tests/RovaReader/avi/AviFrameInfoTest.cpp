// The "INFO" frame header with its time code.

#include <gtest/gtest.h>

#include "RovaReader/avi/AviFrameInfo.h"

namespace {

struct TimeCodeCase {
  UINT value;
  UINT rateNumerator;
  UINT rateDenominator;
  RovaTimeCode expected;
};

TEST(AviTimeCode, DecodesBcdFieldsAndTheHighRateFrameBits) {
  const TimeCodeCase cases[] = {
      // 12:34:56:23 at 25 fps.
      {0x12345623, 25, 1, {0, 25, 12, 34, 56, 23}},
      // 29.97 fps with the drop-frame bit (6) set on frames 29.
      {0x01020369, 30000, 1001, {1, 30, 1, 2, 3, 29}},
      // The same bit at an integer rate is not a drop-frame flag.
      {0x01020369, 30, 1, {0, 30, 1, 2, 3, 29}},
      // 50 fps: frame pairs, bit 31 the second of the pair.
      {0x80000012, 50, 1, {0, 50, 0, 0, 0, 25}},
      {0x00000012, 50, 1, {0, 50, 0, 0, 0, 24}},
      // 59.94 fps: bit 15 the second of the pair.
      {0x00008012, 60000, 1001, {0, 60, 0, 0, 0, 25}},
      // 100 fps: quadruples, bits 31 and 7.
      {0x80000092, 100, 1, {0, 100, 0, 0, 0, 51}},
      // 120 fps: bits 15 and 7.
      {0x00008092, 120, 1, {0, 120, 0, 0, 0, 51}},
      // 23.976 fps rounds up to 24 and counts single frames.
      {0x23595923, 24000, 1001, {0, 24, 23, 59, 59, 23}},
  };
  for (const TimeCodeCase& c : cases) {
    RovaTimeCode record = kNoTimeCode;
    ASSERT_TRUE(DecodeSmpteTimeCode(c.value, c.rateNumerator, c.rateDenominator, &record)) << std::hex << c.value;
    EXPECT_EQ(record.flags, c.expected.flags) << std::hex << c.value;
    EXPECT_EQ(record.timeBase, c.expected.timeBase) << std::hex << c.value;
    EXPECT_EQ(record.hours, c.expected.hours) << std::hex << c.value;
    EXPECT_EQ(record.minutes, c.expected.minutes) << std::hex << c.value;
    EXPECT_EQ(record.seconds, c.expected.seconds) << std::hex << c.value;
    EXPECT_EQ(record.frames, c.expected.frames) << std::hex << c.value;
  }
}

TEST(AviTimeCode, NoValueAndNoRateLeaveTheRecord) {
  RovaTimeCode record = kNoTimeCode;
  EXPECT_FALSE(DecodeSmpteTimeCode(0xFFFFFFFF, 25, 1, &record));
  EXPECT_FALSE(DecodeSmpteTimeCode(0x01000000, 25, 0, &record));
  EXPECT_EQ(record.flags, ROVA_TIMECODE_NONE);
}

std::vector<BYTE> InfoHeader(std::size_t frameBytes, UINT headerSize, UINT fieldOrder) {
  std::vector<BYTE> frame(frameBytes, 0);
  auto put = [&](std::size_t at, UINT value) {
    for (int i = 0; i < 4; ++i) frame[at + i] = static_cast<BYTE>(value >> (8 * i));
  };
  put(0, RovaFourCC("INFO"));
  put(4, headerSize);
  put(8, 0x10203040);
  put(16, 40);
  put(20, 33);
  put(48, fieldOrder);
  return frame;
}

TEST(AviFrameInfo, ReadsAWholeHeaderOnly) {
  const auto header = ParseAviFrameInfo(InfoHeader(64, 56, 1));
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->fieldOrder, 1);
  EXPECT_EQ(header->pixelAspectX, 40u);
  EXPECT_EQ(header->pixelAspectY, 33u);
  EXPECT_EQ(header->timeCode, 0x10203040u);
  EXPECT_EQ(ParseAviFrameInfo(InfoHeader(64, 56, 0))->fieldOrder, 0);
  EXPECT_EQ(ParseAviFrameInfo(InfoHeader(64, 56, 7))->fieldOrder, 2);
  EXPECT_FALSE(ParseAviFrameInfo(InfoHeader(64, 55, 0)).has_value());
  const auto shortFrame = InfoHeader(64, 56, 0);
  EXPECT_FALSE(ParseAviFrameInfo(std::span(shortFrame).first(63)).has_value());
  auto other = InfoHeader(64, 56, 0);
  other[0] = 'J';
  EXPECT_FALSE(ParseAviFrameInfo(other).has_value());
}

}  // namespace
