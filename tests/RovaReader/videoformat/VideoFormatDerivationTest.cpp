/*
 * Checks how a video format is derived from loose stream data: decimal frame rates become exact
 * fractions, sample aspect indicators become display ratios, chroma and depth choose a pixel
 * format, and a codec format structure fills the video and stream records. The first three are
 * tested with tables that sit on the edges of each rule. The last is tested through a base
 * 1080-line format in which each test changes a few fields. Rates and ratios travel as two numbers
 * packed into one 64-bit value, so they are compared whole or split into halves.
 */
#include "RovaReader/videoformat/VideoFormatDerivation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/com/ComPtr.h"
#include "support/RecordingLogger.h"

namespace {

using platform::codecsdk::McVideoFormat;
using Level = RecordingLogger::Level;

// The expected fraction is exact, not reduced or rounded: 29.97 must come back as 30000/1001.
struct RateCase {
  double rate;
  UINT numerator;
  UINT denominator;
};

// Each row's both ends and the values just outside them.
TEST(AdjustDecimalFrameRate, RowsAndTheirBoundaries) {
  // Around a common rate a band is snapped. For 60, values from 59.01 to 59.96 give 60000/1001 and
  // those from 59.97 to 60.99 give 60/1, while 59.00 and 61.00 keep their own number. Snapping
  // overrides rounding, so 49.01 becomes 50 and 50.99 does too. Elsewhere the nearest whole number
  // is taken, with 0.5 going up. Negative input and NaN give 0/1, and a huge rate stops at
  // 0x7FFFFFFF.
  const RateCase cases[] = {
      {122.00, 122, 1},     {121.99, 120, 1},     {119.94, 120, 1},     {119.93, 120000, 1001}, {118.01, 120000, 1001},
      {118.00, 118, 1},     {101.99, 100, 1},     {102.00, 102, 1},     {98.01, 100, 1},        {98.00, 98, 1},
      {60.99, 60, 1},       {61.00, 61, 1},       {59.97, 60, 1},       {59.96, 60000, 1001},   {59.94, 60000, 1001},
      {59.01, 60000, 1001}, {59.00, 59, 1},       {50.99, 50, 1},       {51.00, 51, 1},         {49.01, 50, 1},
      {49.00, 49, 1},       {30.99, 30, 1},       {31.00, 31, 1},       {29.99, 30, 1},         {29.98, 30000, 1001},
      {29.97, 30000, 1001}, {29.01, 30000, 1001}, {29.00, 29, 1},       {25.99, 25, 1},         {26.00, 26, 1},
      {24.50, 25, 1},       {24.49, 24, 1},       {23.99, 24, 1},       {23.98, 24000, 1001},   {23.976, 24000, 1001},
      {23.01, 24000, 1001}, {23.00, 23, 1},       {15.99, 15, 1},       {16.00, 16, 1},         {14.99, 15, 1},
      {14.98, 15000, 1001}, {14.01, 15000, 1001}, {14.00, 14, 1},       {12.99, 12, 1},         {13.00, 13, 1},
      {11.99, 12, 1},       {11.98, 12000, 1001}, {11.01, 12000, 1001}, {11.00, 11, 1},         {8.99, 8, 1},
      {9.00, 9, 1},         {7.01, 8, 1},         {7.00, 7, 1},         {200.0, 200, 1},        {0.4, 0, 1},
      {0.5, 1, 1},          {-5.0, 0, 1},         {std::nan(""), 0, 1}, {1e300, 0x7FFFFFFF, 1},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.rate);
    const UINT64 packed = AdjustDecimalFrameRate(nullptr, c.rate);
    EXPECT_EQ(static_cast<UINT>(RovaPairFirst(packed)), c.numerator);
    EXPECT_EQ(static_cast<UINT>(RovaPairSecond(packed)), c.denominator);
  }
}

TEST(AdjustDecimalFrameRate, LogsTheSnap) {
  auto logger = RecordingLogger::Create();
  AdjustDecimalFrameRate(logger.Get(), 29.97);
  EXPECT_TRUE(logger->Contains(Level::Info, L"decimal framerate : 29.97 -> adjusted frame rate (30000, 1001)"));
}

// When given is false the function must report that it has no ratio, and the expected field is not
// used.
struct IndicatorCase {
  const char* name;
  INT indicator;
  INT width;
  INT height;
  INT sarWidth;
  INT sarHeight;
  bool given;
  RovaRatio expected;
};

TEST(AspectRatioFromIndicator, IndicatorsAndSizes) {
  // The ratio is size times sample aspect, reduced: 1440*4 : 1080*3 is 16:9. Some sizes are
  // special: 1920x1088 counts as 16:9 although it reduces to 30:17, and the indicators 2 and 4 are
  // tied to the frame size, so 2 is refused on 720x480. In the 65536 row the product 65536*65536
  // no longer fits in 32 bits, so the factors must be reduced before they are multiplied.
  const IndicatorCase cases[] = {
      {"square 1080p", 1, 1920, 1080, 0, 0, true, {16, 9}},
      {"square 1088 rows", 1, 1920, 1088, 0, 0, true, {16, 9}},
      {"square VGA", 1, 640, 480, 0, 0, true, {4, 3}},
      {"square other size reduced", 1, 1000, 750, 0, 0, true, {4, 3}},
      {"square zero width", 1, 0, 480, 0, 0, true, {0, 1}},
      {"square empty frame", 1, 0, 0, 0, 0, false, {}},
      {"PAL 4:3", 2, 720, 576, 0, 0, true, {4, 3}},
      {"PAL indicator on an NTSC size", 2, 720, 480, 0, 0, false, {}},
      {"PAL 16:9", 4, 720, 576, 0, 0, true, {16, 9}},
      {"anamorphic 1440", 14, 1440, 1080, 0, 0, true, {16, 9}},
      {"half-width 960", 16, 960, 1080, 0, 0, true, {16, 9}},
      {"extended 4:3 on 1440", 255, 1440, 1080, 4, 3, true, {16, 9}},
      {"extended with a zero sar", 255, 1440, 1080, 0, 3, false, {}},
      {"extended past 32 bits reduces first", 255, 65536, 65536, 65536, 65535, true, {65536, 65535}},
      {"unspecified", 0, 1920, 1080, 0, 0, false, {}},
      {"reserved", 17, 1920, 1080, 0, 0, false, {}},
  };
  for (const IndicatorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The starting value -7 shows that a refused call leaves the output alone. The return value is
    // 0 when a ratio was given and 1 when not, the reverse of a bool.
    RovaRatio ratio{-7, -7};
    EXPECT_EQ(AspectRatioFromIndicator(c.indicator, c.width, c.height, &ratio, c.sarWidth, c.sarHeight),
              c.given ? 0 : 1);
    const RovaRatio expected = c.given ? c.expected : RovaRatio{-7, -7};
    EXPECT_EQ(ratio.x, expected.x);
    EXPECT_EQ(ratio.y, expected.y);
  }
}

TEST(ChooseNativeFourCC, ChromaFormatAndDepth) {
  struct Case {
    INT chroma;
    INT depth;
    UINT fourCC;
  };
  // Each chroma format has one code for 8 bits, one for 10, and one shared by 12 and 16. An
  // unknown chroma format or a depth in between, such as 9, falls back to NV12 whatever the other
  // value is.
  const Case cases[] = {
      {1, 8, VideoFourCC_NV12},  {2, 8, VideoFourCC_YUY2},   {3, 8, VideoFourCC_AYUV},  {1, 10, VideoFourCC_P010},
      {2, 10, VideoFourCC_Y210}, {3, 10, VideoFourCC_Y410},  {1, 12, VideoFourCC_P016}, {2, 16, VideoFourCC_Y216},
      {3, 12, VideoFourCC_Y416}, {-1, 10, VideoFourCC_NV12}, {0, 8, VideoFourCC_NV12},  {2, 9, VideoFourCC_NV12},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseNativeFourCC(c.chroma, c.depth), c.fourCC) << c.chroma << " " << c.depth;
}

// The time per frame is in units of 100 ns, so 400000 means 10000000 / 400000 = 25 frames per
// second. Fields not set here are zero: no signalled picture aspect and no interlace flags.
McVideoFormat Format1080(std::int64_t averageTimePerFrame) {
  McVideoFormat format{};
  format.profile = 100;
  format.level = 41;
  format.bitrate = 8'000'000;
  format.averageTimePerFrame = averageTimePerFrame;
  format.width = 1920;
  format.height = 1080;
  return format;
}

struct Records {
  platform::ComPtr<IRovaVideoInfo> info;
  platform::ComPtr<IRovaVideoStreamInfo> stream;
};

// A container rate of 0 stands for none. The result is checked with EXPECT, since ASSERT cannot be
// used in a function that returns a value, so a test that depends on the records checks the
// pointers itself.
Records Create(const McVideoFormat& format, RecordingLogger* logger = nullptr, UINT64 containerRate = 0) {
  Records r;
  EXPECT_EQ(CreateVideoInfoFromMCFormat(logger, &format, r.info.ReleaseAndGetAddressOf(), 0x10000002,
                                        r.stream.ReleaseAndGetAddressOf(), containerRate),
            S_OK);
  return r;
}

TEST(CreateVideoInfoFromMCFormat, FillsTheRecordsOfTheStream) {
  auto logger = RecordingLogger::Create();
  // 10000000 / 333667 is about 29.97, which the snapping turns into 30000/1001.
  McVideoFormat format = Format1080(333667);
  format.interlaceFlags = 0x21;
  const Records r = Create(format, logger.Get());
  ASSERT_TRUE(r.info && r.stream);
  // The base format says nothing of chroma or depth, so NV12, chroma format 1 and 8 bits are the
  // defaults.
  EXPECT_EQ(r.info->GetFourCC(), VideoFourCC_NV12);
  EXPECT_EQ(r.info->GetSize(), RovaMakePair(1920, 1080));
  EXPECT_EQ(r.info->GetDisplayAspectRatio(), RovaMakePair(16, 9));
  EXPECT_EQ(r.info->GetFrameRate(), RovaMakePair(30000, 1001));
  EXPECT_EQ(r.info->GetFieldOrder(), 1);
  EXPECT_EQ(r.info->GetChromaFormat(), 1);
  EXPECT_EQ(r.info->GetBitDepth(), 8);
  EXPECT_EQ(r.stream->GetFormatCode(), 0x10000002);
  EXPECT_EQ(r.stream->GetBitrate(), 8'000'000);
  EXPECT_TRUE(logger->Contains(Level::Info, L"profile : 100, level : 41"));
  EXPECT_TRUE(logger->Contains(Level::Info, L"avg_time_per_frame 333667"));
  EXPECT_TRUE(logger->Contains(Level::Info, L"field order 1"));
}

TEST(CreateVideoInfoFromMCFormat, AspectAndFieldOrder) {
  struct Case {
    const char* name;
    INT width;
    INT height;
    INT aspectX;
    INT aspectY;
    UINT interlace;
    UINT64 ratio;
    INT fieldOrder;
  };
  // A signalled picture aspect is used as it stands, even 32:18, but only if both halves are
  // nonzero; otherwise the frame size is reduced, 1440x1080 to 4:3. For the field order, flags
  // without bit 0x01 give 2; with it, 0x20 decides between 1 and 0.
  const Case cases[] = {
      {"reduced frame size", 1920, 1080, 0, 0, 0x01, RovaMakePair(16, 9), 0},
      {"anamorphic frame reduced", 1440, 1080, 0, 0, 0x20, RovaMakePair(4, 3), 2},
      {"signalled ratio kept", 1440, 1080, 16, 9, 0x00, RovaMakePair(16, 9), 2},
      {"signalled ratio not reduced", 720, 576, 32, 18, 0x21, RovaMakePair(32, 18), 1},
      {"one aspect field missing", 1440, 1080, 16, 0, 0x00, RovaMakePair(4, 3), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    McVideoFormat format = Format1080(400000);
    format.width = c.width;
    format.height = c.height;
    format.pictureAspectX = c.aspectX;
    format.pictureAspectY = c.aspectY;
    format.interlaceFlags = c.interlace;
    const Records r = Create(format);
    EXPECT_EQ(r.info->GetDisplayAspectRatio(), c.ratio);
    EXPECT_EQ(r.info->GetFieldOrder(), c.fieldOrder);
    EXPECT_EQ(r.info->GetFrameRate(), RovaMakePair(25, 1));
  }
}

// A stream that gives no time per frame would divide by zero: its rate is
// the container's, else the common fallback, and the log says so.
TEST(CreateVideoInfoFromMCFormat, NoTimePerFrameTakesTheContainerRateOrTheFallback) {
  // A negative time is treated like zero; dividing by it would yield a negative rate.
  for (const std::int64_t average : {std::int64_t{0}, std::int64_t{-417083}}) {
    SCOPED_TRACE(average);
    auto logger = RecordingLogger::Create();
    EXPECT_EQ(Create(Format1080(average), logger.Get()).info->GetFrameRate(), kFallbackFrameRate);
    EXPECT_TRUE(logger->Contains(Level::Warn, L"gives no frame rate, using (30000, 1001)"));
    EXPECT_EQ(Create(Format1080(average), nullptr, RovaMakePair(50, 1)).info->GetFrameRate(), RovaMakePair(50, 1));
  }
}

// A frame of 0 by 0 has no ratio to reduce. The call still succeeds and creates the record; only
// the ratio is left out, with a warning in place of the usual log line.
TEST(CreateVideoInfoFromMCFormat, AnEmptyFrameGetsNoDisplayRatio) {
  McVideoFormat format = Format1080(400000);
  format.width = 0;
  format.height = 0;
  auto logger = RecordingLogger::Create();
  const Records r = Create(format, logger.Get());
  EXPECT_TRUE(r.info);
  EXPECT_TRUE(logger->Contains(Level::Warn, L"frame size (0, 0) gives no display aspect ratio"));
  EXPECT_FALSE(logger->Contains(Level::Info, L"display aspect ratio ("));
}

TEST(CreateVideoInfoFromMCFormat, RefusesMissingArguments) {
  const McVideoFormat format = Format1080(400000);
  platform::ComPtr<IRovaVideoInfo> info;
  platform::ComPtr<IRovaVideoStreamInfo> stream;
  // The format and the video info output are both required. The stream output stays null in both
  // calls, so a refusal leaves no half-made result behind.
  EXPECT_EQ(
      CreateVideoInfoFromMCFormat(nullptr, nullptr, info.ReleaseAndGetAddressOf(), 1, stream.ReleaseAndGetAddressOf()),
      E_POINTER);
  EXPECT_EQ(CreateVideoInfoFromMCFormat(nullptr, &format, nullptr, 1, stream.ReleaseAndGetAddressOf()), E_POINTER);
  EXPECT_FALSE(info);
  EXPECT_FALSE(stream);
}

}  // namespace
