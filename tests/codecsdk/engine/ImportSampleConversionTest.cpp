// Float samples reach 16-bit PCM scaled by 32768, clipped, and rounded to
// the nearest integer with halves to even, NaN at the lowest value: planes
// of mono, stereo and other shapes, of every length around the blocks the
// conversion takes at once, and packed floats, whole or from any sample
// frame on, all to the same bytes.

#include "platform/codecsdk/engine/ImportSampleConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "platform/codecsdk/engine/AvPointers.h"

namespace {

using namespace platform::codecsdk;

std::int16_t Expected16(float sample) {
  const float scaled = sample * 32768.0f;
  if (std::isnan(scaled) || scaled <= -32768.0f) return -32768;
  if (scaled >= 32767.0f) return 32767;
  return static_cast<std::int16_t>(std::nearbyint(scaled));
}

// Samples meant to catch a wrong rounding, bound or NaN rule.
std::vector<float> EdgeSamples() {
  const float unit = 1.0f / 32768.0f;
  std::vector<float> samples = {0.0f,
                                -0.0f,
                                1.0f,
                                -1.0f,
                                0.5f * unit,
                                1.5f * unit,
                                2.5f * unit,
                                -2.5f * unit,
                                -0.5f * unit,
                                32766.5f * unit,
                                32767.4f * unit,
                                32767.5f * unit,
                                -32767.5f * unit,
                                -32768.5f * unit,
                                2.0f,
                                -2.0f,
                                1e30f,
                                -1e30f,
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(),
                                -std::numeric_limits<float>::quiet_NaN(),
                                1e-40f};
  std::mt19937 random(11);
  std::uniform_real_distribution<float> any(-1.2f, 1.2f);
  while (samples.size() < 64) samples.push_back(any(random));
  return samples;
}

AvFramePtr MakeFloatFrame(AVSampleFormat format, int channels, int samples, const std::vector<float>& source) {
  AvFramePtr frame(av_frame_alloc());
  frame->format = format;
  frame->nb_samples = samples;
  av_channel_layout_default(&frame->ch_layout, channels);
  if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  for (int i = 0; i < samples; ++i)
    for (int c = 0; c < channels; ++c) {
      const float value = source[static_cast<std::size_t>(i * channels + c) % source.size()];
      float* plane = reinterpret_cast<float*>(frame->extended_data[planar ? c : 0]);
      plane[planar ? i : i * channels + c] = value;
    }
  return frame;
}

TEST(ImportSampleConversionTest, FloatsBecomeRoundedClippedSixteenBitSamplesInEveryShape) {
  const std::vector<float> source = EdgeSamples();
  for (const int channels : {1, 2, 3}) {
    for (const int samples : {1, 2, 7, 8, 9, 15, 16, 17, 23, 64, 1024}) {
      SCOPED_TRACE(testing::Message() << channels << " channels, " << samples << " samples");
      std::vector<std::uint8_t> expected;
      for (int i = 0; i < samples; ++i)
        for (int c = 0; c < channels; ++c) {
          const std::int16_t value = Expected16(source[static_cast<std::size_t>(i * channels + c) % source.size()]);
          expected.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) & 0xFF));
          expected.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8));
        }
      for (const AVSampleFormat format : {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT}) {
        const AvFramePtr frame = MakeFloatFrame(format, channels, samples, source);
        ASSERT_TRUE(frame);
        // The frame whole and in two parts split anywhere, as a request
        // that ends inside a frame takes it.
        for (const int split : {0, 1, samples / 2 + 1, samples - 1}) {
          if (split < 0 || split > samples) continue;
          // One byte more than the samples take, which must stay as it was.
          std::vector<std::uint8_t> out(expected.size() + 1, 0xA5);
          const std::size_t frameBytes = 2 * static_cast<std::size_t>(channels);
          InterleaveImportSamples(*frame, 0, split, channels, 2, out.data());
          InterleaveImportSamples(*frame, split, samples - split, channels, 2,
                                  out.data() + static_cast<std::size_t>(split) * frameBytes);
          EXPECT_EQ(out.back(), 0xA5) << av_get_sample_fmt_name(format) << ", split at " << split;
          out.pop_back();
          const auto differs = std::mismatch(out.begin(), out.end(), expected.begin()).first - out.begin();
          EXPECT_EQ(differs, static_cast<std::ptrdiff_t>(out.size()))
              << av_get_sample_fmt_name(format) << ", split at " << split << ": sample " << differs / 2 << " of "
              << source[static_cast<std::size_t>(differs / 2) % source.size()];
        }
      }
    }
  }
}

}  // namespace
