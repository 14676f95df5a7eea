/*
 * Feeds short blocks of samples through one sampling rate converter and compares the output frame
 * by frame. Convert spreads the output frames evenly from the first source frame to the last, so 4
 * frames in and 7 out steps by half a frame, a ratio many tests use because their expected values
 * are easy to work out. The converter also carries the last frame of a block into the next one.
 * Tests that share a converter between blocks therefore depend on their order of calls and use
 * Reset where a block must start fresh.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

ComPtr<IRovaSamplingRateConverter> MakeConverter() {
  ComPtr<IRovaSamplingRateConverter> converter;
  EXPECT_EQ(CreateRovaSamplingRateConverter(converter.ReleaseAndGetAddressOf(), nullptr), S_OK);
  return converter;
}

// Mono 16-bit blocks in and out.
std::vector<std::int16_t> Convert16(IRovaSamplingRateConverter* converter, const std::vector<std::int16_t>& in,
                                    int outFrames, INT channels = 1) {
  // Prefilled with -1, so that a frame the converter fails to write stands out. The frame count
  // passed on is samples divided by channels: 8 samples in 2 channels are 4 frames.
  std::vector<std::int16_t> out(std::size_t(outFrames * channels), -1);
  EXPECT_EQ(converter->Convert(in.data(), channels, 2, INT(in.size()) / channels, out.data(), outFrames), S_OK);
  return out;
}

TEST(SamplingRateConverter, AStraightLineStaysStraight) {
  auto converter = MakeConverter();
  // Output i lies at source position i * 3 / 6, so output 1 is halfway between 0 and 300, which
  // gives 150.
  EXPECT_EQ(Convert16(converter.Get(), {0, 300, 600, 900}, 7),
            (std::vector<std::int16_t>{0, 150, 300, 450, 600, 750, 900}));
}

TEST(SamplingRateConverter, ChannelsAreInterpolatedApart) {
  auto converter = MakeConverter();
  // The second channel is constant at -7; a mix-up of the channels would disturb it or bend the
  // line in the first.
  EXPECT_EQ(Convert16(converter.Get(), {0, -7, 300, -7, 600, -7, 900, -7}, 7, 2),
            (std::vector<std::int16_t>{0, -7, 150, -7, 300, -7, 450, -7, 600, -7, 750, -7, 900, -7}));
}

// A line through each sample format, from the bottom of its range up.
TEST(SamplingRateConverter, EverySampleWidthReadsAndWritesItsOwnEncoding) {
  auto converter = MakeConverter();
  {
    // Single bytes are unsigned, with 0 at the bottom of the range, so the line rises from 0
    // without a sign.
    const BYTE in[] = {0, 60, 120, 180};
    BYTE out[7];
    ASSERT_EQ(converter->Convert(in, 1, 1, 4, out, 7), S_OK);
    EXPECT_EQ(std::vector<BYTE>(out, out + 7), (std::vector<BYTE>{0, 30, 60, 90, 120, 150, 180}));
  }
  {
    // -3000, 0, 3000, 6000 as packed little-endian 24-bit samples.
    const BYTE in[] = {0x48, 0xF4, 0xFF, 0, 0, 0, 0xB8, 0x0B, 0, 0x70, 0x17, 0};
    BYTE out[7 * 3];
    ASSERT_EQ(converter->Convert(in, 1, 3, 4, out, 7), S_OK);
    std::vector<int> values;
    for (int i = 0; i < 7; ++i) {
      const int raw = out[3 * i] | out[3 * i + 1] << 8 | out[3 * i + 2] << 16;
      // Three bytes leave the sign in bit 23, so values from 0x800000 up have 0x1000000 taken off:
      // 0x48 0xF4 0xFF reads as 0xFFF448 and becomes -3000.
      values.push_back(raw >= 0x800000 ? raw - 0x1000000 : raw);
    }
    EXPECT_EQ(values, (std::vector<int>{-3000, -1500, 0, 1500, 3000, 4500, 6000}));
  }
  {
    const float in[] = {-1.0f, -0.5f, 0.0f, 0.5f};
    float out[7];
    ASSERT_EQ(converter->Convert(in, 1, 4, 4, out, 7), S_OK);
    // These values are exact in binary floating point, so comparing them with == is sound.
    EXPECT_EQ(std::vector<float>(out, out + 7), (std::vector<float>{-1.0f, -0.75f, -0.5f, -0.25f, 0.0f, 0.25f, 0.5f}));
  }
}

// Where the curve overshoots, samples saturate instead of wrapping round.
TEST(SamplingRateConverter, OvershootSaturatesToTheSampleRange) {
  auto converter = MakeConverter();
  {
    const BYTE in[] = {0, 255, 255, 255};
    BYTE out[7];
    ASSERT_EQ(converter->Convert(in, 1, 1, 4, out, 7), S_OK);
    // Output 3 lies at source position 1.5, between two frames of 255. The rise from 0 carries the
    // curve above 255 there, and a wrapped byte would come out small.
    EXPECT_EQ(out[3], 255);
  }
  {
    // Without Reset the 255 that ended the block above would lead into this one.
    converter->Reset();
    const BYTE in[] = {255, 0, 0, 0};
    BYTE out[7];
    ASSERT_EQ(converter->Convert(in, 1, 1, 4, out, 7), S_OK);
    EXPECT_EQ(out[3], 0);
  }
  {
    EXPECT_EQ(Convert16(converter.Get(), {-32768, 32767, 32767, 32767}, 7)[3], 32767);
    // Drops the 32767 that ended the first block, so the mirrored case starts without history.
    converter->Reset();
    EXPECT_EQ(Convert16(converter.Get(), {32767, -32768, -32768, -32768}, 7)[3], -32768);
  }
  {
    const BYTE in[] = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0x7F};
    BYTE out[7 * 3];
    ASSERT_EQ(converter->Convert(in, 1, 3, 4, out, 7), S_OK);
    // Bytes 9 to 11 are output frame 3, and FF FF 7F is 0x7FFFFF, the largest 24-bit sample.
    EXPECT_EQ(std::vector<BYTE>(out + 9, out + 12), (std::vector<BYTE>{0xFF, 0xFF, 0x7F}));
  }
  {
    const float in[] = {-FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    float out[7];
    ASSERT_EQ(converter->Convert(in, 1, 4, 4, out, 7), S_OK);
    // An overshoot beyond FLT_MAX would be infinity in a float; the largest finite value is
    // expected instead.
    EXPECT_EQ(out[3], FLT_MAX);
  }
}

TEST(SamplingRateConverter, FirstAndLastOutputsAreTheBlocksEnds) {
  auto converter = MakeConverter();
  const std::vector<std::int16_t> in = {1234, -20000, 31000, 5, -32768, 17, 32767, -4321, 999};
  // The counts 1 and 9 are left out: one output frame has no separate last frame, and nine would
  // be a plain copy of the nine source frames.
  for (int outFrames : {2, 3, 5, 8, 10, 17, 100}) {
    converter->Reset();
    const auto out = Convert16(converter.Get(), in, outFrames);
    EXPECT_EQ(out.front(), in.front()) << outFrames;
    EXPECT_EQ(out.back(), in.back()) << outFrames;
    // Joined to the block before, the ends stay the block's own.
    const auto joined = Convert16(converter.Get(), in, outFrames);
    EXPECT_EQ(joined.front(), in.front()) << outFrames;
    EXPECT_EQ(joined.back(), in.back()) << outFrames;
  }
}

// The previous block's last frame leads into the next block of its format;
// after Reset, after a block of another format or width, it does not.
TEST(SamplingRateConverter, TheNextBlockJoinsThePreviousOneUntilReset) {
  auto converter = MakeConverter();
  const std::vector<std::int16_t> flat = {100, 100, 100, 100};
  EXPECT_EQ(Convert16(converter.Get(), flat, 7), std::vector<std::int16_t>(7, 100));
  Convert16(converter.Get(), {0, 0, 0, 0}, 7);
  // Output 1 lies halfway between the first two source frames. The 0 that ended the block before
  // bends the curve there from 100 to 103, so this one sample tells whether the blocks were
  // joined.
  EXPECT_EQ(Convert16(converter.Get(), flat, 7)[1], 103);

  Convert16(converter.Get(), {0, 0, 0, 0}, 7);
  converter->Reset();
  EXPECT_EQ(Convert16(converter.Get(), flat, 7)[1], 100);

  Convert16(converter.Get(), {0, 0, 0, 0}, 7);
  const std::vector<std::int16_t> stereoSilence(8, 0);
  // Four stereo frames come between the mono silence and the flat mono block. A result of 103
  // below would mean that the older mono history had survived them.
  Convert16(converter.Get(), stereoSilence, 4, 2);
  EXPECT_EQ(Convert16(converter.Get(), flat, 7)[1], 100);

  // A plain copy (as many frames out as in) still passes its last frame on.
  Convert16(converter.Get(), {0, 0, 0, 0}, 4);
  EXPECT_EQ(Convert16(converter.Get(), flat, 7)[1], 103);
}

TEST(SamplingRateConverter, AsManyFramesOutAsInIsAByteCopy) {
  auto converter = MakeConverter();
  const std::vector<std::int16_t> in = {3, -32768, 32767, 8, 9, -1};
  EXPECT_EQ(Convert16(converter.Get(), in, 6), in);
}

TEST(SamplingRateConverter, OneFrameOutIsTheFirstSourceFrame) {
  auto converter = MakeConverter();
  // Four stereo frames go in; the single output frame holds both samples of the first, 11 and 22.
  EXPECT_EQ(Convert16(converter.Get(), {11, 22, 33, 44, 55, -6, 77, 88}, 1, 2), (std::vector<std::int16_t>{11, 22}));
}

TEST(SamplingRateConverter, RefusesBlocksItCannotConvert) {
  auto converter = MakeConverter();
  // Leaves a last frame of 0 as history. Had a refused block cleared it or replaced it with its
  // own 100s, the 103 expected further down would turn into 100.
  Convert16(converter.Get(), {0, 0, 0, 0}, 7);
  std::int16_t in[8] = {100, 100, 100, 100, 100, 100, 100, 100};
  std::int16_t out[8] = {};
  // Three source frames are too few, although the same call with four is accepted elsewhere.
  EXPECT_EQ(converter->Convert(in, 1, 2, 3, out, 7), E_INVALIDARG);
  EXPECT_EQ(converter->Convert(in, 0, 2, 4, out, 7), E_INVALIDARG);
  EXPECT_EQ(converter->Convert(in, 1, 2, 4, out, -1), E_INVALIDARG);
  EXPECT_EQ(converter->Convert(nullptr, 1, 2, 4, out, 7), E_POINTER);
  // The output buffer still holds its initial 0, so refusal comes before any sample is written.
  EXPECT_EQ(out[0], 0);
  // Refused blocks leave the history alone.
  EXPECT_EQ(Convert16(converter.Get(), {100, 100, 100, 100}, 7)[1], 103);

  Convert16(converter.Get(), {0, 0, 0, 0}, 7);
  // Sample widths of 5 and 0 bytes give E_NOTIMPL rather than E_INVALIDARG, and unlike the
  // refusals above they do drop the history.
  EXPECT_EQ(converter->Convert(in, 1, 5, 4, out, 7), E_NOTIMPL);
  EXPECT_EQ(converter->Convert(in, 1, 0, 4, out, 7), E_NOTIMPL);
  // An unknown width starts over: the next block is not joined.
  EXPECT_EQ(Convert16(converter.Get(), {100, 100, 100, 100}, 7)[1], 100);
}

}  // namespace
