/*
 * Checks sample conversion, gain and channel mixing on buffers small enough to work out by hand.
 * All three work on raw little-endian PCM bytes whose width sets the format: 8-bit is unsigned
 * around 0x80, 16 and 24-bit are signed, and 32-bit is float. Samples are read as doubles with
 * full scale at 1.0 and limited when they are written. The 16-bit cases go through Pcm16 and
 * Sample16, the other widths are spelled out as bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "TeskRemuxer/transcode/CAudioLevelController.h"
#include "TeskRemuxer/transcode/MixChannels.h"
#include "TeskRemuxer/transcode/PcmSamples.h"
#include "support/RecordingTeskLogger.h"

namespace {

std::vector<std::uint8_t> Pcm16(std::initializer_list<std::int16_t> samples) {
  std::vector<std::uint8_t> bytes(samples.size() * 2);
  // memcpy moves the samples in the machine's own byte order and needs no alignment of the byte
  // buffer.
  std::memcpy(bytes.data(), std::data(samples), bytes.size());
  return bytes;
}

std::int16_t Sample16(const std::vector<std::uint8_t>& bytes, std::size_t index) {
  std::int16_t value;
  std::memcpy(&value, bytes.data() + index * 2, 2);
  return value;
}

}  // namespace

TEST(PcmSamplesTest, EveryWidthRoundTripsAndIsLimited) {
  const struct {
    std::uint32_t bytes;
    std::vector<std::uint8_t> sample;
    double value;
  } cases[] = {
      {1, {0x00}, -1.0},
      {1, {0x80}, 0.0},
      {1, {0xFF}, 127.0 / 128},
      {2, {0x00, 0x80}, -1.0},
      {2, {0x00, 0x40}, 0.5},
      {3, {0xFF, 0xFF, 0x7F}, 8388607.0 / 8388608},
      {3, {0x00, 0x00, 0x80}, -1.0},
      {4, {0x00, 0x00, 0x00, 0x3F}, 0.5},
  };
  // Integers are divided by half their range, so 0x4000 / 32768 is 0.5. -1.0 can be reached, but
  // the highest value is one step below 1.0.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ReadPcmSample(c.sample.data(), c.bytes), c.value) << c.bytes;
    std::vector<std::uint8_t> written(c.bytes);
    WritePcmSample(written.data(), c.bytes, c.value);
    EXPECT_EQ(written, c.sample) << c.bytes;
  }
  std::uint8_t out[4] = {};
  // Values beyond full scale stop at the limit instead of wrapping round. The float width is
  // limited as well, although a float could hold -7.
  WritePcmSample(out, 3, 2.0);
  EXPECT_EQ(ReadPcmSample(out, 3), 8388607.0 / 8388608);
  WritePcmSample(out, 1, 5.0);
  EXPECT_EQ(out[0], 255);
  WritePcmSample(out, 4, -7.0);
  EXPECT_EQ(ReadPcmSample(out, 4), -1.0);
}

TEST(AudioLevelControllerTest, SixDbNearlyDoublesAndIsLimited) {
  auto logger = RecordingTeskLogger::Create();
  // The level is in tenths of a decibel: 60 is 6.0 dB, and 10^(6/20) is 1.995.
  const CAudioLevelController level(logger.Get(), 16, 60);
  EXPECT_NEAR(level.Gain(), 1.995, 0.001);
  EXPECT_TRUE(logger->Contains(RecordingTeskLogger::Level::Info, L"Relative level controller - level : 6.0"));
  auto pcm = Pcm16({1000, -1000, 20000, -20000});
  // 20000 * 1.995 would be about 39905, so both large samples end at the 16-bit limits.
  level.ApplyLevel(pcm.data(), static_cast<std::uint32_t>(pcm.size()));
  EXPECT_EQ(Sample16(pcm, 0), 1995);
  EXPECT_EQ(Sample16(pcm, 1), -1995);
  EXPECT_EQ(Sample16(pcm, 2), 32767);
  EXPECT_EQ(Sample16(pcm, 3), -32768);

  std::uint8_t loud24[3] = {0xFF, 0xFF, 0x7F};
  CAudioLevelController(nullptr, 24, 60).ApplyLevel(loud24, 3);
  EXPECT_EQ(loud24[0], 0xFF);
  EXPECT_EQ(loud24[2], 0x7F);

  // -20000 is -2000 dB, which would be a gain of 1e-100; the gain stops at 1e-50.
  const CAudioLevelController quiet(nullptr, 16, -20000);
  EXPECT_DOUBLE_EQ(quiet.Gain(), 1e-50);

  // An odd byte at the end of a block is not read past.
  auto odd = Pcm16({100});
  odd.push_back(0x7F);
  level.ApplyLevel(odd.data(), 3);
  EXPECT_EQ(odd[2], 0x7F);
}

TEST(MixChannelsTest, OutputsTakeTheMeanOfTheirMaskedInputs) {
  RovaAudioChannelMapping mapping{1, 2, {0x03, 0x00}};
  const auto in = Pcm16({1000, 3000, -200, 600});
  // Filled with 0xEE so that an output with an empty mask passes only if silence is really
  // written.
  std::vector<std::uint8_t> out(in.size(), 0xEE);
  // Bit n of an output's mask picks input n. 0x03 takes both: (1000 + 3000) / 2 = 2000, then (-200
  // + 600) / 2 = 200. 0x00 takes none.
  MixChannels(mapping, 2, 16, in.data(), static_cast<std::uint32_t>(in.size()), out.data());
  EXPECT_EQ(Sample16(out, 0), 2000);
  EXPECT_EQ(Sample16(out, 1), 0);
  EXPECT_EQ(Sample16(out, 2), 200);
  EXPECT_EQ(Sample16(out, 3), 0);

  // Swapped and copied channels of a three-channel 24-bit source.
  mapping = {1, 3, {0x02, 0x01, 0x05}};
  const std::vector<std::uint8_t> in24 = {0x00, 0x00, 0x10, 0x00, 0x00, 0x20, 0x00, 0x00, 0x30};
  std::vector<std::uint8_t> out24(in24.size());
  // Output 0 takes input 1, output 1 takes input 0, and 0x05 takes inputs 0 and 2: (0x100000 +
  // 0x300000) / 2 = 0x200000.
  MixChannels(mapping, 3, 24, in24.data(), 9, out24.data());
  EXPECT_EQ(out24, (std::vector<std::uint8_t>{0x00, 0x00, 0x20, 0x00, 0x00, 0x10, 0x00, 0x00, 0x20}));

  // Silence of unsigned 8-bit samples is the middle value.
  mapping = {1, 2, {0x01, 0x00}};
  const std::uint8_t in8[2] = {0xC0, 0x10};
  std::uint8_t out8[2] = {};
  MixChannels(mapping, 2, 8, in8, 2, out8);
  EXPECT_EQ(out8[0], 0xC0);
  EXPECT_EQ(out8[1], 0x80);
}
