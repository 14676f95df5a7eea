/*
 * Checks how raw PCM bytes of several sample widths become 16-bit samples, and how interleaved
 * frames are split into one vector per channel.
 */
#include "JovFilePlayer/waveform/ConvertToInt16Channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Converts a single frame of one channel, so bytes must hold at least one whole sample of that
// width.
std::int16_t Convert(std::vector<std::uint8_t> bytes, std::uint32_t bits) {
  return ConvertToInt16Channels(bytes.data(), 1, 1, bits)[0][0];
}

std::vector<std::uint8_t> FloatBytes(float value) {
  std::vector<std::uint8_t> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

TEST(ConvertToInt16ChannelsTest, EachWidthMapsToSixteenBits) {
  EXPECT_EQ(Convert({0}, 8), -32768);
  // 255 lies 127 above the midpoint 128, and 127 * 257 = 32639; the same factor would take 0 to
  // -32896, which is below the range, hence -32768.
  EXPECT_EQ(Convert({255}, 8), 32639);
  EXPECT_EQ(Convert({128}, 8), 0);
  EXPECT_EQ(Convert({0x34, 0x12}, 16), 0x1234);
  EXPECT_EQ(Convert({0x00, 0x80}, 16), -32768);
  // The lowest byte is dropped without rounding.
  EXPECT_EQ(Convert({0xFF, 0x34, 0x12}, 24), 0x1234);
  EXPECT_EQ(Convert({0x00, 0xFF, 0xFF}, 24), -1);
  EXPECT_EQ(Convert(FloatBytes(1.0f), 32), 32767);
  // Full scale is 32767 on both sides; only clipping reaches -32768.
  EXPECT_EQ(Convert(FloatBytes(-1.0f), 32), -32767);
  EXPECT_EQ(Convert(FloatBytes(4.0f), 32), 32767);
  EXPECT_EQ(Convert(FloatBytes(-4.0f), 32), -32768);
  EXPECT_EQ(Convert(FloatBytes(0.5f), 32), 16384);  // 16383.5, half away from zero
  EXPECT_EQ(Convert(FloatBytes(-0.5f), 32), -16384);
  EXPECT_EQ(Convert(FloatBytes(std::numeric_limits<float>::quiet_NaN()), 32), -32768);
  EXPECT_EQ(Convert({1, 2, 3, 4, 5}, 40), 0);
}

TEST(ConvertToInt16ChannelsTest, InterleavedFramesSplitByChannel) {
  const std::vector<std::uint8_t> pcm = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
  const auto channels = ConvertToInt16Channels(pcm.data(), 2, 3, 16);
  ASSERT_EQ(channels.size(), 3u);
  EXPECT_EQ(channels[0], (std::vector<std::int16_t>{1, 4}));
  EXPECT_EQ(channels[1], (std::vector<std::int16_t>{2, 5}));
  EXPECT_EQ(channels[2], (std::vector<std::int16_t>{3, 6}));
}

}  // namespace
