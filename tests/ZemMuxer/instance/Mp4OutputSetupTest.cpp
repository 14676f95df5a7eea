/*
 * Checks the pure functions that turn the caller's stream descriptions and option flags into the
 * MP4 writer's settings. Each test feeds small hand-made descriptions and compares the result with
 * fixed numbers, so a changed default or rounding shows up here.
 */
#include <gtest/gtest.h>

#include "ZemMuxer/instance/Mp4OutputSetup.h"

namespace {

// A 29.97 frames/s stream whose coded height, 1088, differs from its display height, 1080.
// Durations count 90 kHz ticks, so 90000 * 60 is a minute.
tagZemVideoStreamInfo Video(std::uint32_t width, std::uint32_t bitRate, std::uint64_t duration = 0) {
  tagZemVideoStreamInfo video{};
  video.Size = sizeof video;
  video.VideoType = 384;
  video.CodedWidth = width;
  video.CodedHeight = 1088;
  video.DisplayHeight = 1080;
  video.BitRate = bitRate;
  video.FrameRateNumerator = 30000;
  video.FrameRateDenominator = 1001;
  video.Duration = duration;
  return video;
}

TEST(Mp4OutputSetup, OptionFlagsBecomeWriterOptions) {
  // Bit 0x1 is set even for flags of 0. In 0x137 only 0x1 and 0x100 add anything, giving 0x1 | 0x2
  // | 0x40 = 0x43.
  const struct {
    std::uint32_t flags;
    std::uint32_t options;
  } cases[] = {{0, 0x1},      {0x1, 0x3},     {0x100, 0x41}, {0x40, 0x9},
               {0x200, 0x81}, {0x800, 0x101}, {0x80, 0x11},  {0x137, 0x43}};
  for (const auto& each : cases) EXPECT_EQ(Mp4WriterOptions(each.flags), each.options) << each.flags;
}

TEST(Mp4OutputSetup, VideoTracksGetProfileLevelAndSubtypeWhenNotGiven) {
  const struct {
    std::uint32_t width;
    std::int32_t profile;
    std::int32_t level;
  } cases[] = {{720, 66, 30}, {1440, 77, 40}, {1920, 77, 40}, {3840, 0, 0}};
  for (const auto& each : cases) {
    const UMC::sVideoStreamInfo track = Mp4VideoTrack(Video(each.width, 0));
    EXPECT_EQ(track.profile, each.profile) << each.width;
    EXPECT_EQ(track.level, each.level) << each.width;
    EXPECT_EQ(track.streamSubtype, 2);
    EXPECT_EQ(track.displayHeight, 1088) << "the shown size is the coded size";
  }
}

TEST(Mp4OutputSetup, SplitSizeExpectedFramesAndTimeScale) {
  // A size of 0 means the cap, which is 0x400000 KiB (4 GiB), or 0x10000000 KiB once option 0x40
  // is set. With false as the second argument a larger size is kept.
  EXPECT_EQ(Mp4SplitSizeKiB(0, true, 0x1), 0x400000u);
  EXPECT_EQ(Mp4SplitSizeKiB(0, true, 0x41), 0x10000000u);
  EXPECT_EQ(Mp4SplitSizeKiB(0x3fffff, true, 0x1), 0x3fffffu);
  EXPECT_EQ(Mp4SplitSizeKiB(0x500000, true, 0x1), 0x400000u);
  EXPECT_EQ(Mp4SplitSizeKiB(0x500000, false, 0x1), 0x500000u);

  tagZemAudioStreamInfo audio{};
  audio.BitRate = 0;
  audio.Duration = 90000 * 10;
  const tagZemVideoStreamInfo video = Video(1920, 0);
  // 4096000 KiB at 25 Mbit/s plus 128 kbit/s, 29.97 frames/s.
  EXPECT_EQ(Mp4ExpectedFrames(4096000, 0, &video, &audio),
            static_cast<std::uint32_t>(std::int64_t{4096000} * 30000 * 8192 / 25128000 / 1001));
  // 60 s * 30000 / 1001 = 1798.2, cut to 1798: the duration, not the size, is the tighter limit
  // here.
  const tagZemVideoStreamInfo minute = Video(1920, 0, 90000ull * 60);
  EXPECT_EQ(Mp4ExpectedFrames(4096000, 0, &minute, &audio), 1798u);
  EXPECT_EQ(Mp4ExpectedFrames(1, 0x100, &minute, &audio), 1798u) << "flag 0x100 follows the duration";
  // Without video 30 frames a second are assumed: 10 s give 300, where 29.97 would be cut to 299.
  EXPECT_EQ(Mp4ExpectedFrames(0, 0, nullptr, &audio), 300u);
  audio.Duration = 0;
  EXPECT_EQ(Mp4ExpectedFrames(0, 0, nullptr, &audio), 0u);

  EXPECT_EQ(Mp4TimeScale(48000, nullptr, nullptr), 24000u) << "unknown bit rate";
  const tagZemVideoStreamInfo fast = Video(1920, 20000000);
  EXPECT_EQ(Mp4TimeScale(48000, &fast, &audio), 48000u);
  const tagZemVideoStreamInfo slow = Video(1920, 100000);
  EXPECT_EQ(Mp4TimeScale(48000, &slow, &audio), 24000u) << "below 1 Mbit/s counts as 500 kbit/s";
}

}  // namespace
