// The remux engine's AAC encoder through its COM face: creation that hands
// out nothing on failure, the interfaces it answers, units 1024 samples
// apart, a callback failure answered by the next call, and nothing called
// back after Close.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "TeskRemuxer.h"
#include "TeskRemuxer/transcode/ITeskAacEncoder.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingTeskLogger.h"

namespace {

// 27,000,000 / 48,000 is 562.5 ticks a sample, so 1024 samples make exactly 576,000. Because this
// is a whole number, the distance between units can be compared for equality.
constexpr std::int64_t AAC_FRAME_48K = 576000;  // 1024 samples at 48 kHz in 27 MHz ticks

// The result is often used as a temporary, as in Format(...).Get(): that reference lasts only to
// the end of the full expression, so an encoder that needs the format later has to hold its own.
platform::ComPtr<IRovaAudioInfo> Format(INT rate, INT channels, INT bits) {
  platform::ComPtr<IRovaAudioInfo> format;
  EXPECT_EQ(CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  format->SetSamplesPerSec(rate);
  format->SetChannels(channels);
  format->SetBitsPerSample(bits);
  return format;
}

// 1 kHz at half scale, 16-bit stereo, frames long.
std::vector<BYTE> Tone(int frames) {
  // Four bytes a frame: two channels of two bytes. 4800 frames make 19,200 bytes.
  std::vector<BYTE> pcm(static_cast<std::size_t>(frames) * 4);
  for (int f = 0; f < frames; ++f) {
    // The tone repeats every 48 frames. 4800 frames hold exactly 100 periods, so the same block
    // put again and again joins without a jump.
    const auto v = static_cast<std::int16_t>(std::lround(16383 * std::sin(2 * M_PI * 1000 * f / 48000.0)));
    for (int c = 0; c < 2; ++c) {
      // Low byte first, and the same value in both channels.
      pcm[static_cast<std::size_t>(f * 4 + c * 2)] = static_cast<BYTE>(v & 0xFF);
      pcm[static_cast<std::size_t>(f * 4 + c * 2 + 1)] = static_cast<BYTE>((v >> 8) & 0xFF);
    }
  }
  return pcm;
}

// Records the time of each unit handed out. A test sets answer to a failure code to make the
// callback fail; the unit's time is still recorded then.
struct Units {
  std::vector<std::int64_t> times;
  HRESULT answer = S_OK;

  static HRESULT Take(void* context, std::int64_t time, const BYTE* data, UINT length) {
    // The context is the pointer given to SetOutputCallback, so the struct must stay alive and in
    // place while the encoder can still call back.
    auto& self = *static_cast<Units*>(context);
    EXPECT_NE(data, nullptr);
    EXPECT_GT(length, 7u);
    self.times.push_back(time);
    return self.answer;
  }
};

TEST(McAacEncoder, CreationRefusesWhatItCannotEncodeAndHandsOutNothing) {
  auto log = RecordingTeskLogger::Create();
  // A marker that is never dereferenced. It differs from null, so the checks can tell an out
  // pointer left alone from one that was cleared.
  auto* const untouched = reinterpret_cast<ITeskAacEncoder*>(0x1);
  struct Case {
    const char* name;
    INT rate, channels, bits;
    HRESULT expected;
  };
  // Each case spoils one setting and keeps the other two valid, so the refusal can only come from
  // that one.
  for (const Case& c : {Case{"no rate", 0, 2, 16, TESK_REMUX_E_AAC_SETTINGS},
                        Case{"no channels", 48000, 0, 16, TESK_REMUX_E_AAC_SETTINGS},
                        Case{"no bits", 48000, 2, 0, TESK_REMUX_E_AAC_SETTINGS},
                        Case{"40-bit", 48000, 2, 40, TESK_REMUX_E_AAC_SETTINGS}}) {
    SCOPED_TRACE(c.name);
    ITeskAacEncoder* out = untouched;
    EXPECT_EQ(CreateMcAacEncoder(&out, log.Get(), Format(c.rate, c.channels, c.bits).Get()), c.expected);
    EXPECT_EQ(out, untouched);
  }
  ITeskAacEncoder* out = untouched;
  // A missing format is a pointer error, not a settings error, and it too leaves the out pointer
  // as it was. The same answer is expected below for a missing out pointer.
  EXPECT_EQ(CreateMcAacEncoder(&out, log.Get(), nullptr), E_POINTER);
  EXPECT_EQ(out, untouched);
  EXPECT_EQ(CreateMcAacEncoder(nullptr, log.Get(), Format(48000, 2, 16).Get()), E_POINTER);
}

TEST(McAacEncoder, AnswersItsInterfaceAndHandsOutUnitsOneFrameApart) {
  auto log = RecordingTeskLogger::Create();
  platform::ComPtr<ITeskAacEncoder> encoder;
  {
    // The format is kept by the encoder: our reference may go at once.
    platform::ComPtr<IRovaAudioInfo> format = Format(48000, 2, 16);
    ASSERT_EQ(CreateMcAacEncoder(encoder.ReleaseAndGetAddressOf(), log.Get(), format.Get()), S_OK);
  }
  platform::ComPtr<IUnknown> unknown;
  EXPECT_EQ(encoder->QueryInterface(platform::IidOf<IUnknown>(), unknown.ReleaseAndGetVoidAddress()), S_OK);
  platform::ComPtr<ITeskAacEncoder> again;
  EXPECT_EQ(encoder->QueryInterface(platform::IidOf<ITeskAacEncoder>(), again.ReleaseAndGetVoidAddress()), S_OK);
  // Asking for the interface already held has to give the same pointer, not a second object or
  // wrapper.
  EXPECT_EQ(again.Get(), encoder.Get());
  void* other = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(encoder->QueryInterface(platform::IidOf<IRovaAudioInfo>(), &other), E_NOINTERFACE);

  Units units;
  ASSERT_EQ(encoder->SetOutputCallback(&Units::Take, &units), S_OK);
  const std::vector<BYTE> tone = Tone(4800);
  // One second in 27 MHz ticks. With a start other than zero, an encoder that counted its times
  // from zero would fail the last check.
  const std::int64_t start = 27000000;
  // A block of 4800 frames lasts 100 ms, which is 2,700,000 ticks, so each block starts exactly
  // where the one before it ended.
  for (int block = 0; block < 10; ++block)
    ASSERT_EQ(encoder->PutAudio(start + block * 2700000LL, tone.data(), static_cast<UINT>(tone.size())), S_OK);
  ASSERT_EQ(encoder->Flush(), S_OK);
  // Ten blocks give 48,000 samples, and 48,000 / 1024 is 46.875: at least 46 full units have to
  // come out.
  ASSERT_GE(units.times.size(), 46u);
  for (std::size_t i = 1; i < units.times.size(); ++i)
    ASSERT_EQ(units.times[i] - units.times[i - 1], AAC_FRAME_48K) << "unit " << i;
  // The first unit may be up to one frame before or after the start of the audio; only the
  // distance between units is exact.
  EXPECT_LE(std::llabs(units.times.front() - start), AAC_FRAME_48K);
}

// A 16-bit tone of frames sample frames, each channel at its own pitch,
// widened to bits (the low byte of a 24-bit sample is noise).
std::vector<BYTE> Pcm(int frames, int channels, int bits) {
  // The loop below writes two or three bytes a sample, so bits has to be 16 or 24. Any other width
  // would not match the size of the buffer.
  const int bytes = bits / 8;
  std::vector<BYTE> pcm(static_cast<std::size_t>(frames * channels * bytes));
  BYTE* out = pcm.data();
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      // The channels run at 500, 800, 1100 and 1400 Hz, so a trim that is off by one sample rather
      // than by whole frames would swap channels and change the AAC.
      const auto v = static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * M_PI * (500 + 300 * c) * f / 48000.0)));
      // A 24-bit sample is little-endian: this byte is the lowest, and the 16-bit value follows as
      // the upper two.
      if (bytes == 3) *out++ = static_cast<BYTE>(f * 37 + c);
      *out++ = static_cast<BYTE>(v & 0xFF);
      *out++ = static_cast<BYTE>((v >> 8) & 0xFF);
    }
  return pcm;
}

// Every unit's bytes, one after the other.
struct UnitBytes {
  std::vector<BYTE> bytes;
  static HRESULT Take(void* context, std::int64_t, const BYTE* data, UINT length) {
    auto& self = *static_cast<UnitBytes*>(context);
    // The bytes are copied during the call, so nothing here depends on how long the encoder keeps
    // its buffer.
    self.bytes.insert(self.bytes.end(), data, data + length);
    return S_OK;
  }
};

// The second put starts 240 sample frames before the first one ends: what it
// repeats is left out, so the AAC is that of the audio put once, whatever
// the layout of the PCM.
TEST(McAacEncoder, AudioThatOverlapsWhatWasEncodedIsTrimmedToTheSampleFrame) {
  // The first put covers frames 0 to 4800 and the second 4560 to 9600, so frames 4560 to 4799 are
  // given twice.
  constexpr int kFirst = 4800;
  constexpr int kOverlap = 240;
  constexpr int kFrames = 9600;
  struct Case {
    const char* name;
    int channels, bits;
  };
  for (const Case& c : {Case{"16-bit stereo", 2, 16}, Case{"16-bit mono", 1, 16}, Case{"24-bit stereo", 2, 24},
                        Case{"16-bit 4 channels", 4, 16}}) {
    SCOPED_TRACE(c.name);
    auto log = RecordingTeskLogger::Create();
    const std::vector<BYTE> pcm = Pcm(kFrames, c.channels, c.bits);
    // Bytes in one sample frame over all channels: 6 for 24-bit stereo, 8 for four channels of 16
    // bits. Frame numbers are turned into byte offsets with it.
    const std::size_t frameBytes = static_cast<std::size_t>(c.channels * c.bits / 8);
    // Runs a new encoder over a list of puts, each a start time and a range of frames whose end is
    // not included. Nothing carries over from one run to the next.
    const auto encode = [&](const std::vector<std::pair<std::int64_t, std::pair<int, int>>>& puts) {
      platform::ComPtr<ITeskAacEncoder> encoder;
      UnitBytes units;
      EXPECT_EQ(
          CreateMcAacEncoder(encoder.ReleaseAndGetAddressOf(), log.Get(), Format(48000, c.channels, c.bits).Get()),
          S_OK);
      // A failed creation gives an empty result, which the size check after the two runs catches.
      if (!encoder) return units.bytes;
      EXPECT_EQ(encoder->SetOutputCallback(&UnitBytes::Take, &units), S_OK);
      for (const auto& [time, range] : puts)
        EXPECT_EQ(
            encoder->PutAudio(time, pcm.data() + static_cast<std::size_t>(range.first) * frameBytes,
                              static_cast<UINT>(static_cast<std::size_t>(range.second - range.first) * frameBytes)),
            S_OK);
      // The 9600 frames are no whole number of 1024-sample units, so the end of the audio has to
      // be flushed out before the bytes are compared.
      EXPECT_EQ(encoder->Flush(), S_OK);
      return units.bytes;
    };
    // One frame is 562.5 ticks, so the time is counted in pairs to stay whole. The second put
    // starts at 4560 / 2 * 1125 = 2,565,000, which is 135,000 ticks or 5 ms before the first ends.
    const std::int64_t ticksPerFrame2 = 1125;  // two sample frames at 48 kHz in 27 MHz ticks
    const std::vector<BYTE> once = encode({{0, {0, kFrames}}});
    const std::vector<BYTE> overlapped =
        encode({{0, {0, kFirst}}, {(kFirst - kOverlap) / 2 * ticksPerFrame2, {kFirst - kOverlap, kFrames}}});
    // Two empty results would compare as equal, so there must be real output first.
    ASSERT_GT(once.size(), 1000u);
    EXPECT_TRUE(once == overlapped) << once.size() << " bytes once, " << overlapped.size() << " overlapped";
  }
}

TEST(McAacEncoder, ACallbackFailureIsAnsweredAndCloseEndsTheCallbacks) {
  auto log = RecordingTeskLogger::Create();
  platform::ComPtr<ITeskAacEncoder> encoder;
  ASSERT_EQ(CreateMcAacEncoder(encoder.ReleaseAndGetAddressOf(), log.Get(), Format(48000, 2, 16).Get()), S_OK);
  Units units;
  // Each unit handed out is now answered with this failure.
  units.answer = E_OUTOFMEMORY;
  ASSERT_EQ(encoder->SetOutputCallback(&Units::Take, &units), S_OK);
  const std::vector<BYTE> tone = Tone(4800);
  HRESULT hr = S_OK;
  // The encoder may take several blocks before its first unit comes out, so the loop puts audio
  // until the failure appears in an answer.
  for (int block = 0; block < 10 && SUCCEEDED(hr); ++block)
    hr = encoder->PutAudio(block * 2700000LL, tone.data(), static_cast<UINT>(tone.size()));
  ASSERT_FALSE(units.times.empty());
  EXPECT_EQ(hr, E_OUTOFMEMORY);
  // The failure stays: a further put gives the same code again.
  EXPECT_EQ(encoder->PutAudio(27000000, tone.data(), static_cast<UINT>(tone.size())), E_OUTOFMEMORY);

  // The first encoder keeps answering its failure, so Close is tested on a new one.
  platform::ComPtr<ITeskAacEncoder> fresh;
  ASSERT_EQ(CreateMcAacEncoder(fresh.ReleaseAndGetAddressOf(), log.Get(), Format(48000, 2, 16).Get()), S_OK);
  Units after;
  ASSERT_EQ(fresh->SetOutputCallback(&Units::Take, &after), S_OK);
  ASSERT_EQ(fresh->PutAudio(0, tone.data(), static_cast<UINT>(tone.size())), S_OK);
  // Units may already have come out of the put, so later calls are measured against this count and
  // not against zero.
  const std::size_t before = after.times.size();
  EXPECT_EQ(fresh->Close(), S_OK);
  // After Close a put is refused, while Flush and a second Close still succeed. None of them may
  // hand out another unit.
  EXPECT_EQ(fresh->PutAudio(2700000, tone.data(), static_cast<UINT>(tone.size())), E_UNEXPECTED);
  EXPECT_EQ(fresh->Flush(), S_OK);
  EXPECT_EQ(after.times.size(), before);
  EXPECT_EQ(fresh->Close(), S_OK);
}

}  // namespace
