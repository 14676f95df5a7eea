/*
 * Checks the functions that turn the remuxer's stream descriptions, times and error codes into the
 * records and codes used with the multiplexer library. Each test fills an input, calls the
 * converters directly and compares single fields, so no file is written and no multiplexer is
 * opened. The video converter takes its input by reference and may correct it, which is why the
 * loops build a fresh RemuxVideoInfo for each case. Times come in at 27 MHz and go out at 90 kHz,
 * a division by 300, while frame durations count 100 ns units.
 */
#include <gtest/gtest.h>

#include "TeskRemuxer.h"
#include "TeskRemuxer/paxmp4/ZemRecords.h"

namespace {

// A picture of 25 frames a second (400000 units of 100 ns). The interlace flags and section length
// stay 0 for the tests that set them afterwards.
RemuxVideoInfo Video(std::uint32_t width, std::uint32_t height, std::uint32_t x, std::uint32_t y) {
  RemuxVideoInfo info{};
  info.width = width;
  info.height = height;
  info.aspectX = x;
  info.aspectY = y;
  info.avgFrameDuration = 400000;
  info.bitrate = 8000000;
  return info;
}

}  // namespace

TEST(ZemRecordsTest, VideoRecordShowsTheSizeAndSampleAspectRatio) {
  // The sample ratio is x * shown height : y * width, reduced. For 1440x1088 at 16:9 the shown
  // height is 1080, and 16 * 1080 : 9 * 1440 = 17280 : 12960 = 4:3. Height 1088 is cut to 1080 for
  // widths 1920 and 1440 but kept for 1280, which gives 68:45. An aspect of 1:1 means square
  // samples, not a square picture: 720x576 stays 1:1.
  const struct {
    std::uint32_t width, height, x, y;
    std::uint32_t shownHeight, sarX, sarY;
  } cases[] = {
      {1920, 1088, 16, 9, 1080, 1, 1}, {1440, 1088, 16, 9, 1080, 4, 3}, {1280, 1088, 16, 9, 1088, 68, 45},
      {1440, 1080, 16, 9, 1080, 4, 3}, {720, 480, 4, 3, 480, 8, 9},     {720, 576, 1, 1, 576, 1, 1},
  };
  for (const auto& c : cases) {
    RemuxVideoInfo info = Video(c.width, c.height, c.x, c.y);
    tagZemVideoStreamInfo out{};
    ASSERT_TRUE(RemuxZemVideoInfo(10, info, out));
    EXPECT_EQ(out.Size, 88u);
    EXPECT_EQ(out.VideoType, 384u);
    EXPECT_EQ(out.VideoSubtype, 2u);
    EXPECT_EQ(out.Unused16, -1);
    EXPECT_EQ(out.CodedWidth, c.width);
    // The coded height keeps the 1088 lines even where the display height drops to 1080.
    EXPECT_EQ(out.CodedHeight, c.height);
    EXPECT_EQ(out.DisplayWidth, c.width);
    EXPECT_EQ(out.DisplayHeight, c.shownHeight) << c.width << "x" << c.height;
    EXPECT_EQ(out.AspectX, c.sarX) << c.width << "x" << c.height;
    EXPECT_EQ(out.AspectY, c.sarY) << c.width << "x" << c.height;
    EXPECT_EQ(out.BitRate, 8000000u);
    EXPECT_EQ(out.FrameRateNumerator, 25u);
  }
}

TEST(ZemRecordsTest, AZeroAspectSideBecomesSquareInTheCallersRecordToo) {
  // One zero side is enough to discard the other: 0:9 becomes 1:1, and info itself is changed, so
  // a caller sees the corrected values after the call.
  RemuxVideoInfo info = Video(1920, 1080, 0, 9);
  tagZemVideoStreamInfo out{};
  ASSERT_TRUE(RemuxZemVideoInfo(3, info, out));
  EXPECT_EQ(out.VideoType, 18u);
  EXPECT_EQ(out.AspectX, 1u);
  EXPECT_EQ(out.AspectY, 1u);
  EXPECT_EQ(info.aspectX, 1u);
  EXPECT_EQ(info.aspectY, 1u);
}

TEST(ZemRecordsTest, OnlyMpeg2VideoAndH264AreDeclared) {
  for (std::int32_t type : {4, 13, 26, 41}) {
    RemuxVideoInfo info = Video(1920, 1080, 16, 9);
    tagZemVideoStreamInfo out{};
    // A refusal is told by the return value, so it has to be looked at before the record is used.
    EXPECT_FALSE(RemuxZemVideoInfo(type, info, out)) << type;
  }
}

TEST(ZemRecordsTest, InterlaceFlagsChooseThePictureStructure) {
  // Flag 0x10 has no effect alone; together with flag 1 it turns structure 3 into 2.
  const struct { std::uint32_t flags, interlace; } cases[] = {{0, 0}, {0x10, 0}, {1, 3}, {0x11, 2}};
  for (const auto& c : cases) {
    RemuxVideoInfo info = Video(1920, 1080, 16, 9);
    info.interlaceFlags = c.flags;
    tagZemVideoStreamInfo out{};
    ASSERT_TRUE(RemuxZemVideoInfo(10, info, out));
    EXPECT_EQ(out.Interlace, c.interlace) << c.flags;
  }
}

// The library sizes the room for the index in front of a fast-start file
// by the duration: a section's own length, unknown (0) without one.
TEST(ZemRecordsTest, DurationIsTheSectionLengthIn90kHz) {
  // 129,600,000 / 300 = 432,000, which is 4.8 seconds. A length under one tick (299) is cut to 0,
  // and a negative one counts as unknown.
  const struct {
    std::int64_t section;
    std::uint64_t duration;
  } cases[] = {{0, 0}, {129'600'000, 432'000}, {299, 0}, {-27'000'000, 0}};
  for (const auto& c : cases) {
    RemuxVideoInfo info = Video(1920, 1080, 16, 9);
    info.sectionLength = c.section;
    tagZemVideoStreamInfo out{};
    ASSERT_TRUE(RemuxZemVideoInfo(10, info, out));
    EXPECT_EQ(out.Duration, c.duration) << c.section;
  }
}

TEST(ZemRecordsTest, FrameRatesFromTheAverageDuration) {
  // The usual rates are recognised from a duration rounded either way: 1001/30000 s is 333666.67
  // units, so 333666 and 333667 both give 30000/1001. One unit further, 333668, is no longer
  // matched and gives the whole part of 10,000,000 / 333668, which is 29. Two seconds a frame
  // gives 0 in the same way, and zero or negative durations give 0/1.
  const struct {
    std::int64_t duration;
    std::uint32_t numerator, denominator;
  } cases[] = {{166666, 60, 1}, {166667, 60, 1}, {166833, 60000, 1001}, {166834, 60000, 1001},
               {200000, 50, 1}, {333333, 30, 1}, {333666, 30000, 1001}, {333667, 30000, 1001},
               {400000, 25, 1}, {416667, 24, 1}, {417083, 24000, 1001}, {417084, 24000, 1001},
               {666666, 15, 1}, {800000, 25, 2}, {500000, 20, 1},       {333668, 29, 1},
               {0, 0, 1},       {-5, 0, 1},      {20000000, 0, 1}};
  for (const auto& c : cases) {
    // Starting at 99 shows that both results are written, also when the rate is unknown.
    std::uint32_t numerator = 99, denominator = 99;
    RemuxZemFrameRate(c.duration, numerator, denominator);
    EXPECT_EQ(numerator, c.numerator) << c.duration;
    EXPECT_EQ(denominator, c.denominator) << c.duration;
  }
}

TEST(ZemRecordsTest, AudioSystemAndSampleRecords) {
  RemuxAudioInfo audio{};
  audio.channels = 2;
  audio.samplesPerSec = 48000;
  audio.bitsPerSample = 16;
  audio.avgBytesPerSec = 16000;
  const tagZemAudioStreamInfo a = RemuxZemAudioInfo(audio);
  EXPECT_EQ(a.Size, 72u);
  EXPECT_EQ(a.StreamId, 1u);
  EXPECT_EQ(a.Channels, 2u);
  EXPECT_EQ(a.BitsPerSample, 16u);
  EXPECT_EQ(a.SamplingRate, 48000u);
  // Bytes a second become bits: 16000 * 8 = 128000.
  EXPECT_EQ(a.BitRate, 128000u);
  EXPECT_EQ(a.AudioType, 2048u);

  const tagZemSystemStreamInfo fast = RemuxZemSystemInfo(L"x.mp4", true, nullptr, nullptr);
  EXPECT_EQ(fast.OutputType, 16u);
  EXPECT_EQ(fast.Flags, 0x135u);
  EXPECT_EQ(fast.SplitSizeKB, 0x3FFFFFu);
  EXPECT_EQ(fast.Mp4ExtraValue, 0x10000u);
  // The two flag values differ in the bit 0x2 alone, set when the second argument is false.
  EXPECT_EQ(RemuxZemSystemInfo(L"x.mp4", false, nullptr, nullptr).Flags, 0x137u);

  const BYTE data[3] = {};
  const tagZemMediaSample video = RemuxZemSample(true, 27000000, data, 3);
  EXPECT_EQ(video.Size, 40u);
  EXPECT_EQ(video.FrameType, 0u);
  EXPECT_EQ(video.Pts, 90000);
  EXPECT_EQ(video.Dts, -1);
  // The record points at the caller's bytes and does not copy them, so they have to live as long
  // as the record is used.
  EXPECT_EQ(video.pData, data);
  EXPECT_EQ(video.Length, 3);
  // Ticks are cut, not rounded: 599 / 300 gives 1.
  EXPECT_EQ(RemuxZemSample(false, 599, data, 3).Pts, 1);
  EXPECT_EQ(RemuxZemSample(false, 599, data, 3).FrameType, 8u);
  // Time 0 would read as no time: the first tick instead.
  EXPECT_EQ(RemuxZemSample(true, 0, data, 3).Pts, 1);
  // 299 / 300 is cut to 0 and then raised to 1 like a true zero.
  EXPECT_EQ(RemuxZemSample(false, 299, data, 3).Pts, 1);
}

// Two library codes have a counterpart of their own; the other failures tried here share
// 0x80046999.
TEST(ZemRecordsTest, LibraryFailuresMapToRemuxCodes) {
  EXPECT_EQ(RemuxZemCode(static_cast<HRESULT>(0x80070027)), static_cast<HRESULT>(0x80046103));
  EXPECT_EQ(RemuxZemCode(static_cast<HRESULT>(0x8007001D)), static_cast<HRESULT>(0x80046107));
  EXPECT_EQ(RemuxZemCode(static_cast<HRESULT>(0x80070070)), static_cast<HRESULT>(0x80046999));
  EXPECT_EQ(RemuxZemCode(E_FAIL), static_cast<HRESULT>(0x80046999));
}
