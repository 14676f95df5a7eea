// The sampling-rate converter over libsoxr: lengths, the sound itself (a
// tone keeps its pitch and level), blocks of any size giving the same
// stream, every width, pass-through at the same rate, and Reset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "JovExEncode/audiopath/AudioSamples.h"
#include "JovExEncode/srcbridge/CMFTSrcBridge.h"
#include "support/RecordingTeskLogger.h"

namespace {

using platform::ComPtr;

// The setters' results are not checked, so the refusal test can also build formats here that no
// converter accepts, such as a rate of 0 or samples of 40 bits.
ComPtr<IRovaAudioInfo> Format(INT rate, INT bits, INT channels) {
  ComPtr<IRovaAudioInfo> format;
  EXPECT_EQ(S_OK, CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr));
  format->SetChannels(channels);
  format->SetBitsPerSample(bits);
  format->SetSamplesPerSec(rate);
  return format;
}

// Created empty by default: a caller that fills the buffer sets its length first, and one passed
// as output gets its length from the bridge.
ComPtr<IRovaBuffer> Buffer(INT size = 0) {
  ComPtr<IRovaBuffer> buffer;
  EXPECT_EQ(S_OK, CreateRovaBuffer(buffer.ReleaseAndGetAddressOf(), size, nullptr));
  return buffer;
}

// frames of a tone of frequency Hz at half scale on every channel.
ComPtr<IRovaBuffer> Tone(INT frames, INT rate, INT bits, INT channels, double frequency) {
  const AudioLayout layout{channels, bits};
  auto buffer = Buffer(frames * layout.BlockAlign());
  EXPECT_EQ(S_OK, buffer->SetLength(frames * layout.BlockAlign()));
  BYTE* data = buffer->GetPointer();
  for (INT i = 0; i < frames; ++i) {
    // The product is a double from its first factor on, so dividing by the integer rate loses
    // nothing.
    const double value = 0.5 * std::sin(2 * std::numbers::pi * frequency * i / rate);
    // Samples are handed over at 32-bit full scale whatever the width; ExpectTone reads them back
    // on the same scale.
    for (INT c = 0; c < channels; ++c)
      WriteSample(data + (i * channels + c) * layout.BytesPerSample(), layout.BytesPerSample(),
                  static_cast<std::int32_t>(value * 2147483647.0));
  }
  return buffer;
}

// Everything the bridge gives for input, fed in blocks of block frames,
// then drained.
std::vector<BYTE> ConvertAll(ITeskHQSamplingRateConverter* bridge, IRovaBuffer* input, INT frames, INT blockAlign,
                             INT block) {
  std::vector<BYTE> out;
  auto piece = Buffer();
  auto converted = Buffer();
  for (INT start = 0; start < frames; start += block) {
    // The last block may be short: 44100 frames in blocks of 1471 make 29 whole blocks and one of
    // 1441.
    const INT count = std::min(block, frames - start);
    EXPECT_EQ(S_OK, piece->SetLength(count * blockAlign));
    std::memcpy(piece->GetPointer(), input->GetPointer() + start * blockAlign, static_cast<size_t>(count * blockAlign));
    // Starts at -1 so that a count the bridge never wrote cannot match the buffer's length below.
    // A count of 0 is fine, as a small block may yield no output yet.
    INT made = -1;
    EXPECT_EQ(S_OK, bridge->Convert(count, piece.Get(), converted.Get(), &made));
    EXPECT_EQ(0, converted->GetOffset());
    // The same output buffer serves every call, so this also checks that each call replaces the
    // previous contents instead of adding to them.
    EXPECT_EQ(made * blockAlign, converted->GetLength());
    out.insert(out.end(), converted->GetPointer(), converted->GetPointer() + converted->GetLength());
  }
  // A resampling filter holds back frames until it has seen what follows them; without the drain
  // the stream would end short.
  INT made = -1;
  EXPECT_EQ(S_OK, bridge->Drain(converted.Get(), &made));
  EXPECT_EQ(made * blockAlign, converted->GetLength());
  out.insert(out.end(), converted->GetPointer(), converted->GetPointer() + converted->GetLength());
  return out;
}

// Draining ends a stream, so the tests take a new bridge for each conversion, except the one that
// is about Reset.
ComPtr<ITeskHQSamplingRateConverter> Bridge(IRovaAudioInfo* format, INT target) {
  ComPtr<ITeskHQSamplingRateConverter> bridge;
  EXPECT_EQ(S_OK, CMFTSrcBridge::CreateInstance(bridge.ReleaseAndGetAddressOf(), format, target, 0, nullptr));
  return bridge;
}

// Channel 0's level (RMS against full scale) and its frequency by zero
// crossings, away from the stream's ends.
void ExpectTone(const std::vector<BYTE>& data, INT rate, INT bits, INT channels, double frequency) {
  const AudioLayout layout{channels, bits};
  const size_t frames = data.size() / static_cast<size_t>(layout.BlockAlign());
  // A tenth of a second is left out at both ends, where the filter runs in and out of the tone and
  // the level is not steady.
  const size_t skip = static_cast<size_t>(rate) / 10;
  // Also keeps the unsigned frames - 2 * skip from wrapping on short output. It has to stop the
  // function, not just record a failure.
  ASSERT_GT(frames, 3 * skip);
  double power = 0;
  int crossings = 0;
  double previous = 0;
  for (size_t i = skip; i < frames - skip; ++i) {
    const double value =
        ReadSample(&data[i * static_cast<size_t>(layout.BlockAlign())], layout.BytesPerSample()) / 2147483648.0;
    power += value * value;
    // The first sample has no predecessor to compare with. Zero counts as positive, so a sample of
    // exactly zero on the way through is not counted twice.
    if (i > skip && (previous < 0) != (value < 0)) ++crossings;
    previous = value;
  }
  const double seconds = static_cast<double>(frames - 2 * skip) / rate;
  // A sine's RMS is its peak over the square root of 2, here about 0.354.
  EXPECT_NEAR(0.5 / std::sqrt(2.0), std::sqrt(power / static_cast<double>(frames - 2 * skip)), 0.01);
  // Each cycle crosses zero twice: 1000 Hz over the 0.8 seconds left of one second gives 1600
  // crossings, and 1600 / 2 / 0.8 is 1000.
  EXPECT_NEAR(frequency, crossings / 2.0 / seconds, frequency * 0.01);
}

TEST(SrcBridge, OneSecondAt48kHzBecomesOneSecondAt44_1kHzOfTheSameTone) {
  auto format = Format(48000, 16, 2);
  auto input = Tone(48000, 48000, 16, 2, 1000);
  auto bridge = Bridge(format.Get(), 44100);
  const std::vector<BYTE> out = ConvertAll(bridge.Get(), input.Get(), 48000, 4, 48000);
  EXPECT_NEAR(44100, static_cast<double>(out.size() / 4), 1);
  ExpectTone(out, 44100, 16, 2, 1000);
}

TEST(SrcBridge, BlocksOfAnySizeGiveTheSameStream) {
  auto format = Format(44100, 16, 2);
  auto input = Tone(44100, 44100, 16, 2, 440);
  const std::vector<BYTE> whole = ConvertAll(Bridge(format.Get(), 48000).Get(), input.Get(), 44100, 4, 44100);
  // A frame's share at 29.97, and single samples, whose output can come in
  // bursts larger than the block's own share.
  for (const INT block : {1471, 7, 1}) {
    SCOPED_TRACE(block);
    // Compared byte for byte, so neither the filter's state nor rounding may depend on where the
    // blocks are cut.
    EXPECT_EQ(whole, ConvertAll(Bridge(format.Get(), 48000).Get(), input.Get(), 44100, 4, block));
  }
}

TEST(SrcBridge, EveryWidthKeepsItsLayoutAndItsTone) {
  for (const INT bits : {8, 16, 24, 32}) {
    for (const INT channels : {1, 6}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << channels << " channels");
      auto format = Format(44100, bits, channels);
      const AudioLayout layout{channels, bits};
      auto input = Tone(22050, 44100, bits, channels, 500);
      const std::vector<BYTE> out =
          ConvertAll(Bridge(format.Get(), 48000).Get(), input.Get(), 22050, layout.BlockAlign(), 4800);
      // Half a second of input, 22050 frames at 44100 Hz, is 24000 frames at 48000 Hz.
      EXPECT_NEAR(24000, static_cast<double>(out.size()) / layout.BlockAlign(), 1);
      ExpectTone(out, 48000, bits, channels, 500);
    }
  }
}

TEST(SrcBridge, TheSameRatePassesTheSamplesThrough) {
  auto format = Format(48000, 24, 2);
  auto input = Tone(4800, 48000, 24, 2, 300);
  const std::vector<BYTE> out = ConvertAll(Bridge(format.Get(), 48000).Get(), input.Get(), 4800, 6, 1000);
  // Equality over the whole stream also means the drain adds nothing here.
  EXPECT_EQ(std::vector<BYTE>(input->GetPointer(), input->GetPointer() + input->GetLength()), out);
}

TEST(SrcBridge, ResetStartsAFreshStream) {
  auto format = Format(48000, 16, 1);
  auto first = Tone(4800, 48000, 16, 1, 700);
  auto second = Tone(4800, 48000, 16, 1, 1900);
  auto bridge = Bridge(format.Get(), 32000);
  // Leaves the bridge with a finished stream of another tone, which Reset must clear completely.
  ConvertAll(bridge.Get(), first.Get(), 4800, 2, 4800);
  ASSERT_EQ(S_OK, bridge->Reset());
  auto converted = Buffer();
  INT made = 0;
  ASSERT_EQ(S_OK, bridge->Convert(4800, second.Get(), converted.Get(), &made));
  // Copied out now because the fresh bridge writes into the same buffer.
  std::vector<BYTE> afterReset(converted->GetPointer(), converted->GetPointer() + converted->GetLength());
  auto fresh = Bridge(format.Get(), 32000);
  ASSERT_EQ(S_OK, fresh->Convert(4800, second.Get(), converted.Get(), &made));
  EXPECT_EQ(std::vector<BYTE>(converted->GetPointer(), converted->GetPointer() + converted->GetLength()), afterReset);
}

TEST(SrcBridge, RefusesWhatItCannotConvertAndLeavesTheCountAtZero) {
  ComPtr<ITeskHQSamplingRateConverter> bridge;
  for (const auto& format : {Format(0, 16, 2), Format(48000, 16, 0), Format(48000, 40, 2)})
    EXPECT_EQ(E_INVALIDARG,
              CMFTSrcBridge::CreateInstance(bridge.ReleaseAndGetAddressOf(), format.Get(), 44100, 0, nullptr));
  EXPECT_EQ(E_INVALIDARG,
            CMFTSrcBridge::CreateInstance(bridge.ReleaseAndGetAddressOf(), Format(48000, 16, 2).Get(), 0, 0, nullptr));
  bridge = Bridge(Format(48000, 16, 2).Get(), 44100);
  auto small = Buffer(8);
  ASSERT_EQ(S_OK, small->SetLength(8));
  auto converted = Buffer();
  // Starts at a value other than 0, so the last check proves that the failing call wrote the
  // count. Eight bytes hold two frames of 16-bit stereo, and three are asked for.
  INT made = 99;
  EXPECT_EQ(E_INVALIDARG, bridge->Convert(3, small.Get(), converted.Get(), &made)) << "more frames than the block";
  EXPECT_EQ(0, made);
}

}  // namespace
