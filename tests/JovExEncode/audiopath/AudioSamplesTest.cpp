// The audio path's sample arithmetic on every width the readers deliver:
// widths and layouts converted and mixed, the level with saturation, and
// fade ramps placed in source samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "JovExEncode/audiopath/AudioSamples.h"

namespace {

// Interleaved samples of one width from 32-bit top-aligned values.
std::vector<BYTE> Samples(INT bits, const std::vector<std::int32_t>& values) {
  // Rounds the bits up to whole bytes: 8, 16, 24 and 32 bits take 1, 2, 3 and 4. Below 32 bits a
  // sample holds only the top bytes of its value, so a test's input is already cut to the width
  // before the code under test sees it.
  const INT bytes = (bits + 7) / 8;
  std::vector<BYTE> data(values.size() * static_cast<size_t>(bytes));
  for (size_t i = 0; i < values.size(); ++i) WriteSample(data.data() + i * bytes, bytes, values[i]);
  return data;
}

// Undoes Samples: each stored sample comes back top-aligned, with zeros in the low bits its width
// lacks. The data must hold whole samples, as the last step would otherwise read past its end.
std::vector<std::int32_t> Values(INT bits, const std::vector<BYTE>& data) {
  const INT bytes = (bits + 7) / 8;
  std::vector<std::int32_t> values;
  for (size_t i = 0; i < data.size(); i += static_cast<size_t>(bytes)) values.push_back(ReadSample(&data[i], bytes));
  return values;
}

TEST(AudioSamples, EveryWidthReadsAsATopAlignedValue) {
  // 8-bit samples are unsigned around 0x80. Taking that offset away and shifting to the top byte
  // turns 0x80 into 0, 0xFF into 0x7F000000 and 0x00 into the lowest value.
  const BYTE unsigned8[] = {0x80, 0xFF, 0x00};
  EXPECT_EQ(0, ReadSample(&unsigned8[0], 1));
  EXPECT_EQ(0x7F000000, ReadSample(&unsigned8[1], 1));
  EXPECT_EQ(INT32_MIN, ReadSample(&unsigned8[2], 1));
  const BYTE signed16[] = {0x34, 0x12};
  EXPECT_EQ(0x12340000, ReadSample(signed16, 2));
  // Little-endian bytes, so this is 0xF23456. Its top bit is the sign, which must survive the move
  // to the top of the 32-bit value.
  const BYTE signed24[] = {0x56, 0x34, 0xF2};
  EXPECT_EQ(static_cast<std::int32_t>(0xF2345600), ReadSample(signed24, 3));
  // Four-byte samples are floats with full scale at 1.0, so -0.5 reads as -0.5 x 2^31 =
  // -0x40000000. Going back, 0x20000000 / 2^31 = 0.25.
  const float half = -0.5f;
  BYTE floating[4];
  std::memcpy(floating, &half, 4);
  EXPECT_EQ(-0x40000000, ReadSample(floating, 4));
  BYTE written[4];
  WriteSample(written, 4, 0x20000000);
  float back;
  std::memcpy(&back, written, 4);
  EXPECT_FLOAT_EQ(0.25f, back);
  WriteSample(written, 1, 0);
  EXPECT_EQ(0x80, written[0]) << "unsigned 8-bit silence";
}

struct ConvertCase {
  const char* name;
  AudioLayout from, to;
  std::vector<std::int32_t> in, out;
};

TEST(AudioSamples, ConvertsEveryWidthAndTheChannelsBothHave) {
  // In two's complement b is 0xDB975320. Narrowing keeps the top bytes as they are, which gives
  // 0xDB97 at 16 bits and 0xDB at 8, with no rounding.
  const std::int32_t a = 0x12345678, b = -0x2468ACE0, c = 0x0F0F0F0F;
  const ConvertCase cases[] = {
      {"mono 16-bit into stereo 24-bit: both channels, shifted up a byte",
       {1, 16},
       {2, 24},
       {a},
       {0x12340000, 0x12340000}},
      {"24-bit into 16-bit drops the low byte",
       {2, 24},
       {2, 16},
       {a, b},
       {0x12340000, static_cast<std::int32_t>(0xDB970000)}},
      {"8-bit into 16-bit", {1, 8}, {1, 16}, {a}, {0x12000000}},
      {"16-bit into 8-bit", {2, 16}, {2, 8}, {a, b}, {0x12000000, static_cast<std::int32_t>(0xDB000000)}},
      {"32-bit float into 16-bit", {2, 32}, {2, 16}, {0x40000000, -0x40000000}, {0x40000000, -0x40000000}},
      {"six channels into stereo keep channels 0 and 1",
       {6, 16},
       {2, 16},
       {a, b, c, c, c, c},
       {0x12340000, static_cast<std::int32_t>(0xDB970000)}},
      {"stereo into four channels leaves two silent",
       {2, 16},
       {4, 16},
       {a, b},
       {0x12340000, static_cast<std::int32_t>(0xDB970000), 0, 0}},
      {"stereo into mono keeps channel 0", {2, 24}, {1, 24}, {a, b}, {0x12345600}},
  };
  for (const ConvertCase& test : cases) {
    SCOPED_TRACE(test.name);
    const std::vector<BYTE> in = Samples(test.from.bitsPerSample, test.in);
    const INT frames = static_cast<INT>(test.in.size()) / test.from.channels;
    // The 0xEE fill shows up any byte the conversion fails to write. The two extra channels of the
    // four-channel case pass only if zeros are really stored there.
    std::vector<BYTE> out(static_cast<size_t>(frames * test.to.BlockAlign()), 0xEE);
    ConvertAudioFormat(frames, in.data(), test.from, out.data(), test.to);
    EXPECT_EQ(test.out, Values(test.to.bitsPerSample, out));
  }
}

TEST(AudioSamples, MixesTheMappedChannelsAsTheirMean) {
  // Destination 0 is the mean of source channels 0 and 2, destination 1 of
  // channels 1 and 3; bits past the source's channels count for nothing.
  const AUDIO_CHANNEL_MAP map{1, 2, {0x05, 0x0A | 0x80}};
  for (const INT bits : {8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    // Each value has only its top byte set, so all four widths hold it exactly and one expected
    // result serves them all.
    const std::vector<BYTE> in = Samples(bits, {0x10000000, 0x20000000, 0x30000000, -0x40000000});
    std::vector<BYTE> out(4);
    MixAudioChannels(1, in.data(), {4, bits}, out.data(), {2, 16}, map);
    EXPECT_EQ((std::vector<std::int32_t>{0x20000000, -0x10000000}), Values(16, out));
  }
  // The one destination channel has an empty mask. Its output is 8-bit, where silence is 0x80, so
  // a plain zero fill would fail here.
  const AUDIO_CHANNEL_MAP none{1, 2, {0x00, 0x01}};
  const std::vector<BYTE> in = Samples(16, {0x10000000, 0x20000000});
  std::vector<BYTE> out(2, 0xEE);
  MixAudioChannels(1, in.data(), {2, 16}, out.data(), {1, 8}, none);
  EXPECT_EQ(0x80, out[0]) << "a destination channel without sources is silent";
}

TEST(AudioSamples, TheLevelMultipliesBy10ToTheLevelOver200AndSaturates) {
  std::vector<BYTE> data = Samples(16, {0x10000000, 0x50000000, -0x50000000});
  // Level 60 is a gain of 10^0.3, about 1.995. The first sample stays in range and may be off by
  // one 16-bit step (0x10000). The other two would pass full scale and must stop at its ends
  // instead of wrapping to the opposite sign.
  ApplyAudioLevel(60, 3, {1, 16}, data.data());
  const std::vector<std::int32_t> got = Values(16, data);
  EXPECT_NEAR(0x10000000 * std::pow(10.0, 0.3), got[0], 0x10000);
  EXPECT_EQ(0x7FFF0000, got[1]);
  EXPECT_EQ(INT32_MIN, got[2]);

  std::vector<BYTE> untouched = Samples(24, {123456789, -987654321});
  const std::vector<BYTE> before = untouched;
  // Level 0 is a gain of 1, and the bytes must come back identical, not merely close.
  ApplyAudioLevel(0, 1, {2, 24}, untouched.data());
  EXPECT_EQ(before, untouched);
  // Level -200 is a gain of 10^-1, a tenth. The tolerance of 256 is one step of a 24-bit sample.
  ApplyAudioLevel(-200, 1, {2, 24}, untouched.data());
  EXPECT_NEAR(123456789 / 10.0, Values(24, untouched)[0], 256);
}

TEST(AudioSamples, AFadeInRisesFromSilenceToFullOverItsLength) {
  // 1000 ms at 48 000 source samples per second from sample 1000.
  _AUDIO_FADE_INFO fade;
  SetupAudioFade(1000, 0, 48000, 1000, 1000000, fade);
  // 1000 ms at 48000 per second is 48000 samples, counted from the in sample 1000.
  EXPECT_EQ(49000, fade.fadeInEnd);
  // Without a fade-out its start lies at the largest position, which no block reaches.
  EXPECT_EQ(INT64_MAX, fade.fadeOutStart);
  const INT count = 50000;
  std::vector<BYTE> data = Samples(16, std::vector<std::int32_t>(count, 0x40000000));
  // The block starts at source sample 1000, so got[i] is source sample 1000 + i and got[48000]
  // sits exactly on fadeInEnd. The result is 0 when a ramp touches the block and 1, as in the next
  // test, when the block is left alone.
  EXPECT_EQ(0, ApplyAudioFade(1000, count, {1, 16}, fade, data.data()));
  const std::vector<std::int32_t> got = Values(16, data);
  EXPECT_EQ(0, got[0]) << "gain 0 at the first sample";
  EXPECT_NEAR(0x40000000 / 2.0, got[24000], 0x20000) << "half way";
  EXPECT_NEAR(0x40000000, got[47999], 0x20000);
  EXPECT_EQ(0x40000000, got[48000]) << "full from the fade's end";
}

TEST(AudioSamples, AFadeOutEndsAtTheOutSampleAndBlocksOutsideStayUntouched) {
  _AUDIO_FADE_INFO fade;
  SetupAudioFade(0, 500, 44100, 0, 44100, fade);
  // 500 ms at 44100 per second is 22050 samples, counted back from the out sample: 44100 - 22050.
  EXPECT_EQ(22050, fade.fadeOutStart);
  std::vector<BYTE> early = Samples(16, std::vector<std::int32_t>(100, 0x40000000));
  const std::vector<BYTE> before = early;
  // Samples 100 to 199 lie wholly before the fade-out.
  EXPECT_EQ(1, ApplyAudioFade(100, 100, {1, 16}, fade, early.data()));
  EXPECT_EQ(before, early);
  std::vector<BYTE> tail = Samples(16, std::vector<std::int32_t>(22050, 0x40000000));
  EXPECT_EQ(0, ApplyAudioFade(22050, 22050, {1, 16}, fade, tail.data()));
  const std::vector<std::int32_t> got = Values(16, tail);
  EXPECT_EQ(0x40000000, got[0]) << "the fade-out start itself is untouched";
  EXPECT_NEAR(0x40000000 / 2.0, got[11025], 0x20000);
  EXPECT_LT(got[22049], 0x20000) << "a hundredth of a percent at the last sample";

  // A section shorter than its fade-out starts part-way down the ramp.
  _AUDIO_FADE_INFO shortFade;
  // 1000 ms is 1000 samples here but the section has only 500, so the ramp starts at 500 - 1000 =
  // -500. By sample 0 half of it has passed, which leaves a gain of 50 percent.
  SetupAudioFade(0, 1000, 1000, 0, 500, shortFade);
  EXPECT_EQ(-500, shortFade.fadeOutStart);
  EXPECT_DOUBLE_EQ(50.0, shortFade.fadeOutGain);
}

}  // namespace
