#pragma once
// Our side of the audio encoder benchmarks: test tones of 48 kHz 16-bit
// stereo PCM fed to one of the engine's audio encoders in the 100 ms blocks
// the encode operator hands over, its frames going to a multiplexer that
// only counts them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "BenchTable.h"
#include "RovaAudio.h"
#include "RovaTool.h"
#include "TeskMultiplexer.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace bench {

inline constexpr int kPcmRate = 48000;
inline constexpr std::size_t kPcmBlockBytes = 4800 * 4;

// Two tones on the left channel, one on the right, little-endian samples.
inline std::vector<BYTE> StereoTones(int seconds) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(kPcmRate) * static_cast<std::size_t>(seconds) * 2);
  for (std::size_t i = 0; i < samples.size() / 2; ++i) {
    const double t = static_cast<double>(i) / kPcmRate;
    samples[2 * i] =
        static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * t) + 2000 * std::sin(2 * M_PI * 3100 * t));
    samples[2 * i + 1] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 660 * t));
  }
  const auto* bytes = reinterpret_cast<const BYTE*>(samples.data());
  return {bytes, bytes + samples.size() * 2};
}

inline platform::ComPtr<IRovaAudioInfo> Stereo48k() {
  platform::ComPtr<IRovaAudioInfo> format;
  CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr);
  format->SetSamplesPerSec(kPcmRate);
  format->SetBitsPerSample(16);
  format->SetChannels(2);
  return format;
}

// Counts the audio bytes handed to it.
class CountingMultiplexer final : public platform::ComObject<ITeskMultiplexer> {
 public:
  std::uint64_t bytes = 0;
  HRESULT Open(ITeskVideoEncoder*, ITeskAudioEncoder*) noexcept override { return S_OK; }
  HRESULT SetVideoEsBuffer(INT, INT64, const BYTE*, UINT) noexcept override { return S_OK; }
  HRESULT SetAudioEsBuffer(INT, INT64, const BYTE*, UINT length) noexcept override {
    bytes += length;
    return S_OK;
  }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT Abandon() noexcept override { return S_OK; }
  HRESULT ResetForSplit() noexcept override { return S_OK; }
  HRESULT GetMuxErrorStatus() noexcept override { return S_OK; }
  INT64 GetCurrentOutputFileSize() noexcept override { return 0; }
  UINT GetCurrentOutputDurationSec() noexcept override { return 0; }
  HRESULT GetCurrentOutputFilePath(const wchar_t**) noexcept override { return E_NOTIMPL; }
  INT64 GetResultOutputFileCount() noexcept override { return 0; }
  HRESULT GetResultOutputFilePath(INT, const wchar_t**) noexcept override { return E_NOTIMPL; }
};

// Feeds the PCM in 100 ms blocks, timed in 27 MHz ticks, and flushes; false
// on any failure.
inline bool FeedPcm(ITeskAudioEncoder* encoder, const std::vector<BYTE>& pcm) {
  for (std::size_t at = 0; at < pcm.size(); at += kPcmBlockBytes)
    if (FAILED(encoder->SetAudioBuffer(static_cast<INT64>(at / 4) * 27'000'000 / kPcmRate, pcm.data() + at,
                                       static_cast<UINT>(std::min(kPcmBlockBytes, pcm.size() - at)))))
      return false;
  return SUCCEEDED(encoder->Flush());
}

// The milliseconds of making the encoder with make(out) and feeding it the
// PCM; negative when a step failed or no frame came out.
template <typename Make>
double PcmEncoderMs(const std::vector<BYTE>& pcm, Make make) {
  const platform::ComPtr<CountingMultiplexer> multiplexer(new CountingMultiplexer);
  bool failed = false;
  const double ms = TimedMs([&] {
    platform::ComPtr<ITeskAudioEncoder> encoder;
    failed = FAILED(make(encoder.ReleaseAndGetAddressOf())) || FAILED(encoder->SetMultiplexer(multiplexer.Get())) ||
             !FeedPcm(encoder.Get(), pcm);
    if (encoder) failed = FAILED(encoder->SetMultiplexer(nullptr)) || failed;
  });
  return failed || multiplexer->bytes == 0 ? -1 : ms;
}

}  // namespace bench
