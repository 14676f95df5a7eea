// The Opus encoder: frames of 20 ms per stereo pair with their times, the
// hold buffer across blocks and its flush, packets decoded by libopus back
// to each pair's own tone, and the failures.
#include "TeskEncEngine/opus/COpusEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncodeResult.h"
#include "support/RecordingMultiplexer.h"

namespace {

using platform::ComPtr;

constexpr INT64 kTicksPer20Ms = 540'000;

// The amplitude of channel c's 1 kHz tone: each pair louder than the one before.
double Amplitude(INT channel) { return 2000.0 + 5000.0 * (channel / 2); }

std::vector<BYTE> Tones(INT channels, std::size_t frames, INT rate = 48000) {
  std::vector<BYTE> bytes(frames * static_cast<std::size_t>(channels) * 2);
  for (std::size_t i = 0; i < frames; ++i)
    for (INT c = 0; c < channels; ++c) {
      const auto value =
          static_cast<std::int16_t>(Amplitude(c) * std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / rate));
      const std::size_t at = (i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * 2;
      bytes[at] = static_cast<BYTE>(value & 0xFF);
      bytes[at + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
    }
  return bytes;
}

struct Encoding {
  explicit Encoding(INT channels, INT rate = 48000) {
    TeskOpusEncodeParam param;
    param.Bitrate = 96000;
    EXPECT_EQ(COpusEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, PcmFormat(channels, rate).Get(),
                                           &param),
              S_OK);
    if (encoder) {
      EXPECT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    }
  }
  ~Encoding() {
    if (encoder) {
      EXPECT_EQ(encoder->SetMultiplexer(nullptr), S_OK);
    }
  }
  HRESULT Push(INT64 time, const std::vector<BYTE>& pcm) {
    return encoder->SetAudioBuffer(time, pcm.data(), static_cast<UINT>(pcm.size()));
  }
  std::vector<INT64> Times(INT index) const {
    std::vector<INT64> times;
    for (const auto& unit : multiplexer->Units())
      if (unit.index == index) times.push_back(unit.time);
    return times;
  }

  ComPtr<RecordingMultiplexer> multiplexer = RecordingMultiplexer::Create();
  ComPtr<ITeskAudioEncoder> encoder;
};

// The root mean square of the left channel that libopus decodes from a
// stream's packets, past the first 100 ms of start-up.
double DecodedLevel(const std::vector<RecordingMultiplexer::Unit>& units, INT index) {
  int error = 0;
  OpusDecoder* decoder = opus_decoder_create(48000, 2, &error);
  EXPECT_EQ(error, OPUS_OK);
  std::vector<opus_int16> pcm(960 * 2);
  double sum = 0;
  std::size_t count = 0;
  std::size_t frame = 0;
  for (const auto& unit : units) {
    if (unit.index != index) continue;
    const int samples =
        opus_decode(decoder, unit.data.data(), static_cast<opus_int32>(unit.data.size()), pcm.data(), 960, 0);
    EXPECT_EQ(samples, 960);
    if (++frame <= 5) continue;
    for (int i = 0; i < samples; ++i) {
      sum += double(pcm[static_cast<std::size_t>(i) * 2]) * pcm[static_cast<std::size_t>(i) * 2];
      ++count;
    }
  }
  opus_decoder_destroy(decoder);
  return count ? std::sqrt(sum / static_cast<double>(count)) : 0;
}

TEST(OpusEncoderTest, EachPairIsItsOwnStreamOfTwentyMillisecondFrames) {
  for (const INT channels : {1, 2, 6}) {
    SCOPED_TRACE(channels);
    Encoding encoding(channels);
    ASSERT_EQ(encoding.encoder->Open(), S_OK);
    EXPECT_EQ(encoding.encoder->GetCodecType(), TeskCodec_Opus);
    EXPECT_EQ(encoding.encoder->GetBitrate(), 96000);
    const INT64 start = 27'000'000;
    // Ten 100 ms blocks give five frames each.
    for (int block = 0; block < 10; ++block)
      ASSERT_EQ(encoding.Push(start + block * 2'700'000, Tones(channels, 4800)), S_OK);
    ASSERT_EQ(encoding.encoder->Flush(), S_OK);
    const auto units = encoding.multiplexer->Units();
    for (INT pair = 0; pair < (channels + 1) / 2; ++pair) {
      const auto times = encoding.Times(pair);
      ASSERT_EQ(times.size(), 50u);
      for (std::size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], start + static_cast<INT64>(i) * kTicksPer20Ms);
      const double expected = Amplitude(pair * 2) / std::sqrt(2.0);
      EXPECT_NEAR(DecodedLevel(units, pair), expected, expected * 0.15);
    }
    EXPECT_TRUE(encoding.Times((channels + 1) / 2).empty());
  }
}

TEST(OpusEncoderTest, HeldBytesCompleteTheNextFrameAndFlushEndsThem) {
  Encoding encoding(2);
  const INT64 t = 1000;
  // 30 ms: one frame, 10 ms held from 20 ms on.
  ASSERT_EQ(encoding.Push(t, Tones(2, 1440)), S_OK);
  EXPECT_EQ(encoding.Times(0), (std::vector<INT64>{t}));
  // 5 ms: still short of a frame; the held bytes keep their time.
  ASSERT_EQ(encoding.Push(t + 810'000, Tones(2, 240)), S_OK);
  EXPECT_EQ(encoding.Times(0).size(), 1u);
  // 30 ms: 5 ms complete the held frame, stamped with the held time; a whole
  // frame follows 5 ms into the block and its last 5 ms are held.
  ASSERT_EQ(encoding.Push(t + 945'000, Tones(2, 1440)), S_OK);
  EXPECT_EQ(encoding.Times(0), (std::vector<INT64>{t, t + kTicksPer20Ms, t + 945'000 + 135'000}));
  ASSERT_EQ(encoding.encoder->Flush(), S_OK);
  EXPECT_EQ(encoding.Times(0),
            (std::vector<INT64>{t, t + kTicksPer20Ms, t + 945'000 + 135'000, t + 945'000 + 675'000}));
  // Nothing held: a second Flush hands nothing on.
  ASSERT_EQ(encoding.encoder->Flush(), S_OK);
  EXPECT_EQ(encoding.Times(0).size(), 4u);
}

TEST(OpusEncoderTest, ReopenDropsWhatWasHeld) {
  Encoding encoding(2);
  ASSERT_EQ(encoding.Push(0, Tones(2, 480)), S_OK);
  ASSERT_EQ(encoding.encoder->Reopen(), S_OK);
  ASSERT_EQ(encoding.encoder->Flush(), S_OK);
  EXPECT_TRUE(encoding.multiplexer->Units().empty());
  ASSERT_EQ(encoding.Push(5'000'000, Tones(2, 960)), S_OK);
  EXPECT_EQ(encoding.Times(0), (std::vector<INT64>{5'000'000}));
}

TEST(OpusEncoderTest, FailuresAreTheEnginesCodes) {
  TeskOpusEncodeParam param;
  param.Bitrate = 64000;
  ComPtr<ITeskAudioEncoder> refused;
  // libopus takes 8, 12, 16, 24 and 48 kHz only.
  EXPECT_EQ(COpusEncoder::CreateInstance(refused.ReleaseAndGetAddressOf(), nullptr, PcmFormat(2, 44100).Get(), &param),
            TESK_E_OPUS_CREATE);
  EXPECT_FALSE(refused);
  EXPECT_EQ(COpusEncoder::CreateInstance(refused.ReleaseAndGetAddressOf(), nullptr, PcmFormat(3).Get(), &param),
            TESK_E_INVALID_PARAMETER);
  EXPECT_EQ(COpusEncoder::CreateInstance(refused.ReleaseAndGetAddressOf(), nullptr, PcmFormat(2).Get(), nullptr),
            TESK_E_INVALID_PARAMETER);

  Encoding encoding(4);
  encoding.multiplexer->AnswerPushesWith(TESK_E_DISK_FULL);
  EXPECT_EQ(encoding.Push(0, Tones(4, 960)), TESK_E_AUDIO_ENCODE);
  // The first pair's refusal ends the block: the second pair got nothing.
  EXPECT_TRUE(encoding.Times(1).empty());
  // Half frames are only held; Flush tries every pair and answers the refusal.
  ASSERT_EQ(encoding.Push(0, Tones(4, 480)), S_OK);
  const std::size_t before = encoding.multiplexer->Units().size();
  EXPECT_EQ(encoding.encoder->Flush(), TESK_E_AUDIO_ENCODE);
  EXPECT_EQ(encoding.multiplexer->Units().size(), before + 2);
}

}  // namespace
