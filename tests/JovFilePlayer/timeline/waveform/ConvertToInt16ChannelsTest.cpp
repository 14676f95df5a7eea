/*
 * Pins down how raw little-endian PCM of several widths becomes one list of 16-bit samples per
 * channel. Single samples go through a one-frame, one-channel call to check the scaling, then
 * whole interleaved buffers check the splitting. The output lists belong to the caller and may
 * hold an earlier result, so the tests also reuse them between calls.
 */
#include "JovFilePlayer/timeline/waveform/ConvertToInt16Channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Channels = std::vector<std::vector<std::int16_t>>;

std::int16_t Convert(std::vector<std::uint8_t> bytes, std::uint32_t bits) {
  Channels out;
  ConvertToInt16Channels(bytes.data(), 1, 1, bits, out);
  return out[0][0];
}

std::vector<std::uint8_t> FloatBytes(float value) {
  std::vector<std::uint8_t> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

TEST(ConvertToInt16ChannelsTest, EachWidthMapsToSixteenBits) {
  // The 8-bit cases fit (b - 128) * 257 held to the 16-bit range: 255 gives 127 * 257 = 32639,
  // while 0 would give -32896 and stops at -32768.
  EXPECT_EQ(Convert({0}, 8), -32768);
  EXPECT_EQ(Convert({255}, 8), 32639);
  EXPECT_EQ(Convert({128}, 8), 0);
  EXPECT_EQ(Convert({0x34, 0x12}, 16), 0x1234);
  EXPECT_EQ(Convert({0x00, 0x80}, 16), -32768);
  // Of 24 bits the lowest byte is dropped, so the 0xFF leaves no trace.
  EXPECT_EQ(Convert({0xFF, 0x34, 0x12}, 24), 0x1234);
  EXPECT_EQ(Convert({0x00, 0xFF, 0xFF}, 24), -1);
  EXPECT_EQ(Convert(FloatBytes(1.0f), 32), 32767);
  // Floats are scaled by 32767, so -1.0 stops one short of the lowest value, which just louder
  // input and NaN reach.
  EXPECT_EQ(Convert(FloatBytes(-1.0f), 32), -32767);
  EXPECT_EQ(Convert(FloatBytes(4.0f), 32), 32767);
  EXPECT_EQ(Convert(FloatBytes(-4.0f), 32), -32768);
  EXPECT_EQ(Convert(FloatBytes(0.5f), 32), 16384);  // 16383.5, half away from zero
  EXPECT_EQ(Convert(FloatBytes(-0.5f), 32), -16384);
  EXPECT_EQ(Convert(FloatBytes(std::numeric_limits<float>::quiet_NaN()), 32), -32768);
  // An unknown width still yields a list of the right length, filled with 0; Convert relies on
  // that when it reads out[0][0].
  EXPECT_EQ(Convert({1, 2, 3, 4, 5}, 40), 0);
}

TEST(ConvertToInt16ChannelsTest, InterleavedFramesSplitByChannel) {
  const std::vector<std::uint8_t> pcm = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
  Channels channels;
  ConvertToInt16Channels(pcm.data(), 2, 3, 16, channels);
  ASSERT_EQ(channels.size(), 3u);
  EXPECT_EQ(channels[0], (std::vector<std::int16_t>{1, 4}));
  EXPECT_EQ(channels[1], (std::vector<std::int16_t>{2, 5}));
  EXPECT_EQ(channels[2], (std::vector<std::int16_t>{3, 6}));
}

// Stereo 16-bit of every length up to a few dozen frames, with values up to
// both ends of the range, into lists left longer, shorter and more by the
// call before.
TEST(ConvertToInt16ChannelsTest, StereoOfEveryLengthSplitsIntoListsOfThatLength) {
  Channels out(3, std::vector<std::int16_t>(50, 7));
  for (std::size_t frames = 0; frames <= 41; ++frames) {
    std::vector<std::uint8_t> pcm;
    std::vector<std::int16_t> left, right;
    for (std::size_t i = 0; i < frames; ++i) {
      left.push_back(static_cast<std::int16_t>(i % 2 ? -32768 + static_cast<int>(i) : 32767 - static_cast<int>(i)));
      right.push_back(static_cast<std::int16_t>(static_cast<int>(i) * 1000 - 20000));
      for (const std::int16_t value : {left.back(), right.back()}) {
        pcm.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8));
      }
    }
    ConvertToInt16Channels(pcm.data(), frames, 2, 16, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], left) << frames;
    EXPECT_EQ(out[1], right) << frames;
  }
  // Without input the result is silence of the asked length; the 41 samples left by the last round
  // must not show through.
  ConvertToInt16Channels(nullptr, 5, 2, 16, out);
  EXPECT_EQ(out, Channels(2, std::vector<std::int16_t>(5, 0)));
}

}  // namespace
