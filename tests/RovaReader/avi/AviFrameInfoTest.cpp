// The display aspect rule and the "INFO" frame header with its time code.

#include <gtest/gtest.h>

#include "RovaReader/avi/AviAspectRatio.h"
#include "RovaReader/avi/AviFrameInfo.h"

namespace {

struct AspectCase {
  INT width;
  INT height;
  UINT pixelX;
  UINT pixelY;
  std::optional<AspectRatio> display;
};

TEST(AviAspectRatio, BroadcastShapesKeepTheirNominalRatioAndOthersFollowThePixels) {
  const AspectCase cases[] = {
      {720, 480, 10, 11, AspectRatio{4, 3}},  {720, 480, 20, 22, AspectRatio{4, 3}},
      {720, 480, 9, 10, AspectRatio{4, 3}},   {720, 480, 40, 33, AspectRatio{16, 9}},
      {720, 480, 6, 5, AspectRatio{16, 9}},   {720, 480, 1, 1, AspectRatio{3, 2}},
      {720, 576, 12, 11, AspectRatio{4, 3}},  {720, 576, 16, 11, AspectRatio{16, 9}},
      {480, 480, 15, 11, AspectRatio{4, 3}},  {480, 480, 20, 11, AspectRatio{16, 9}},
      {480, 576, 18, 11, AspectRatio{4, 3}},  {480, 576, 24, 11, AspectRatio{16, 9}},
      {960, 720, 1, 1, AspectRatio{16, 9}},   {4096, 2160, 1, 1, AspectRatio{19, 10}},
      {1920, 1080, 1, 1, AspectRatio{16, 9}}, {1440, 1080, 4, 3, AspectRatio{16, 9}},
      {0, 480, 1, 1, AspectRatio{0, 1}},      {720, 480, 0, 11, std::nullopt},
      {720, 480, 10, 0, std::nullopt},
  };
  for (const AspectCase& c : cases) {
    EXPECT_EQ(DisplayAspectFromPixelAspect(c.width, c.height, c.pixelX, c.pixelY), c.display)
        << c.width << "x" << c.height << " " << c.pixelX << ":" << c.pixelY;
  }
}

TEST(AviAspectRatio, TermsPast32BitsKeepTheirProportion) {
  const auto display = DisplayAspectFromPixelAspect(99991, 70001, 99989, 99971);
  ASSERT_TRUE(display.has_value());
  const double exact = (99991.0 * 99989.0) / (70001.0 * 99971.0);
  EXPECT_NEAR(static_cast<double>(display->x) / display->y, exact, exact * 1e-6);
}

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
