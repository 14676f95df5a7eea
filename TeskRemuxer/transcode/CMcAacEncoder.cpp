/*
 * PutAudio lines each PCM block up with the audio already taken, converts it to 16-bit stereo and
 * passes it through Encode to the SDK encoder. That encoder writes into the fifo output_, whose
 * AuxInfoCallback takes out each announced unit and hands it to the registered callback. first_
 * and framesIn_ form the time line, so silence counts as well as sound. A callback failure is
 * stored in callbackFailure_ and returned by PutAudio and Flush.
 */
#include "TeskRemuxer/transcode/CMcAacEncoder.h"

#include <algorithm>
#include <cstring>

#include "TeskRemuxer.h"
#include "TeskRemuxer/transcode/PcmSamples.h"
#include "platform/com/Boundary.h"

namespace {
constexpr std::int64_t CLOCK = 27000000;
// About 3.7 microseconds, less than one sample at 48000 Hz (562.5 ticks), so rounding in the
// callers' times is not taken for a gap or an overlap.
constexpr std::int64_t JUMP_TICKS = 100;
constexpr std::int32_t BITRATE_CODE_128K = 19;
constexpr std::uint32_t STEREO_FRAME = 4;
}  // namespace

HRESULT CreateMcAacEncoder(ITeskAacEncoder** out, ITeskLogger* logger, IRovaAudioInfo* format) {
  if (!format) return E_POINTER;
  return platform::CreateComObject<CMcAacEncoder, ITeskAacEncoder>(
      out, [format](CMcAacEncoder& encoder) { return encoder.Init(format); }, logger);
}

CMcAacEncoder::CMcAacEncoder(ITeskLogger* logger) : log_(logger), bridge_(nullptr, false) {}

CMcAacEncoder::~CMcAacEncoder() { Close(); }

HRESULT CMcAacEncoder::Init(IRovaAudioInfo* format) {
  log_.Info(L"CMcAacEncoder::Init()");
  // Adopt takes over a reference without adding one, so this one is added first and the caller
  // keeps its own.
  format->AddRef();
  format_ = platform::ComPtr<IRovaAudioInfo>::Adopt(format);
  const INT samplingRate = format->GetSamplesPerSec();
  const INT channels = format->GetChannels();
  const INT bitsPerSample = format->GetBitsPerSample();
  // Tested while still signed, since a negative value would turn into a huge one in the casts
  // below.
  if (samplingRate <= 0 || channels <= 0 || bitsPerSample <= 0) return TESK_REMUX_E_AAC_SETTINGS;
  rate_ = static_cast<std::uint32_t>(samplingRate);
  channels_ = static_cast<std::uint32_t>(channels);
  sampleBytes_ = static_cast<std::uint32_t>(bitsPerSample + 7) / 8;
  if (!IsMixablePcmSampleSize(sampleBytes_)) return TESK_REMUX_E_AAC_SETTINGS;
  platform::codecsdk::AacOutSettings settings{};
  aacOutAudioDefaults(&settings, 0);
  // The encoder is set to 16-bit stereo whatever the source has; PutAudio brings the PCM into that
  // form.
  settings.channels = 2;
  settings.bitrateCode = BITRATE_CODE_128K;
  settings.bitsPerSample = 16;
  log_.Info(L"audio info - channel %d, samples per sec %d, bits per samples %d, bitrate %d", 2, samplingRate, 16,
            128000);
  if (aacOutAudioChkSettings(bridge_.Callbacks(), &settings, 0, samplingRate, 2, 0) != 0) {
    log_.Error(L"aacOutAudioChkSettings() error");
    return TESK_REMUX_E_AAC_SETTINGS;
  }
  output_ = new_fifo_buf(0x80000, 0x10000);
  if (!output_) return E_OUTOFMEMORY;
  // The hook and the pointer back to this object are in place before the encoder gets the fifo, so
  // no unit can be announced without them.
  output_->read.auxInfo = &AuxInfoCallback;
  output_->read.reserved10 = this;
  encoder_ = aacOutAudioNew(bridge_.Callbacks(), &settings, 0, -1, samplingRate);
  if (!encoder_ || aacOutAudioInit(encoder_, &output_->write) != 0) {
    Close();
    log_.Error(L"aacOutAudioNew() error");
    return TESK_REMUX_E_AAC_SETTINGS;
  }
  return S_OK;
}

HRESULT CMcAacEncoder::SetOutputCallback(TeskAacOutputCallback callback, void* context) noexcept {
  callback_ = callback;
  context_ = context;
  return S_OK;
}

HRESULT CMcAacEncoder::Close() noexcept try {
  // The encoder goes before the fifo it writes into. With encoder_ null, a later PutAudio answers
  // E_UNEXPECTED and Flush does nothing.
  if (encoder_) aacOutAudioFree(encoder_);
  encoder_ = nullptr;
  free_fifo_buf(output_);
  output_ = nullptr;
  callback_ = nullptr;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMcAacEncoder::Encode(const std::uint8_t* stereo, std::uint32_t length) {
  if (!length) return S_OK;
  if (const int result = aacOutAudioPutBytes(encoder_, stereo, length); result != 0) {
    log_.Error(L"aacOutAudioPutBytes() error : %d", result);
    return TESK_REMUX_E_AAC_INPUT;
  }
  // Counted only after the SDK has accepted the bytes, so the expected time never runs ahead of
  // the audio taken.
  framesIn_ += length / STEREO_FRAME;
  return S_OK;
}

HRESULT CMcAacEncoder::PutAudio(std::int64_t time, const BYTE* pcm, UINT length) noexcept try {
  if (!encoder_) return E_UNEXPECTED;
  // After a failed callback no more audio is accepted; the first failure is returned each time.
  if (FAILED(callbackFailure_)) return callbackFailure_;
  if (!timed_) {
    timed_ = true;
    first_ = time;
  }
  const std::uint32_t frameBytes = sampleBytes_ * channels_;
  std::int64_t frames = length / frameBytes;
  std::int64_t skip = 0;
  // Computed from the total frame count rather than summed per block, so rounding does not build
  // up: 1024 frames at 48000 Hz after a start at 0 give 576000.
  const std::int64_t expected = first_ + framesIn_ * CLOCK / rate_;
  if (time - expected > JUMP_TICKS) {
    // A gap: silence up to the unit's time keeps the following audio on it.
    const std::int64_t gap = (time - expected) * rate_ / CLOCK;
    // One buffer of at most a second is reused for the whole gap: 2.5 seconds at 48000 Hz go in as
    // 48000, 48000 and 24000 frames.
    const std::vector<std::uint8_t> silence(static_cast<std::size_t>(std::min<std::int64_t>(gap, rate_)) *
                                            STEREO_FRAME);
    for (std::int64_t left = gap; left > 0;) {
      const std::int64_t now = std::min<std::int64_t>(left, rate_);
      if (const HRESULT hr = Encode(silence.data(), static_cast<std::uint32_t>(now * STEREO_FRAME)); FAILED(hr))
        return hr;
      left -= now;
    }
  } else if (expected - time > JUMP_TICKS) {
    // Audio that was already encoded: only what lies past it is taken.
    skip = std::min<std::int64_t>(frames, (expected - time) * rate_ / CLOCK);
  }
  // A 1024-frame block that starts 288000 ticks early at 48000 Hz loses its first 512 frames. One
  // that lies wholly in the past is left with 0, and Encode then returns at once.
  frames -= skip;
  if (channels_ == 2 && sampleBytes_ == 2) {
    // Already what the SDK takes.
    if (const HRESULT hr = Encode(pcm + skip * STEREO_FRAME, static_cast<std::uint32_t>(frames * STEREO_FRAME));
        FAILED(hr))
      return hr;
    // The callback may have failed while Encode ran, so its result is read only afterwards.
    return callbackFailure_;
  }
  stereo_.resize(static_cast<std::size_t>(frames) * STEREO_FRAME);
  for (std::int64_t f = 0; f < frames; ++f) {
    const std::uint8_t* in = pcm + (skip + f) * frameBytes;
    const double left = ReadPcmSample(in, sampleBytes_);
    // Mono is doubled to both sides; of more than two channels only the first two are used.
    const double right = channels_ > 1 ? ReadPcmSample(in + sampleBytes_, sampleBytes_) : left;
    WritePcmSample(stereo_.data() + f * STEREO_FRAME, 2, left);
    WritePcmSample(stereo_.data() + f * STEREO_FRAME + 2, 2, right);
  }
  if (const HRESULT hr = Encode(stereo_.data(), static_cast<std::uint32_t>(stereo_.size())); FAILED(hr)) return hr;
  return callbackFailure_;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMcAacEncoder::Flush() noexcept try {
  log_.Info(L"CMcAacEncoder::Flush()");
  if (!encoder_) return S_OK;
  if (aacOutAudioDone(encoder_, 0) != 0) return TESK_REMUX_E_AAC_INPUT;
  // Read after the encoder has been finished, so that a failure on one of the last units is
  // reported too.
  return callbackFailure_;
} catch (...) {
  return platform::ResultOfCurrentException();
}

std::uint32_t CMcAacEncoder::AuxInfoCallback(platform::codecsdk::BufferStream* face, std::uint32_t,
                                             std::uint32_t identifier, void* data, std::uint32_t size) {
  auto& self = *static_cast<CMcAacEncoder*>(face->reserved10);
  if (identifier != platform::codecsdk::kAacAudioUnitCode) return 0;
  if (size != sizeof(platform::codecsdk::AacAudioUnitInfo) || !data) {
    self.log_.Warn(L"CMcAacEncoder::AuxInfoCallback() - AUDIO_AU_CODE - InfoSize : %d, unknown",
                   static_cast<INT>(size));
    return 0;
  }
  platform::codecsdk::AacAudioUnitInfo unit;
  std::memcpy(&unit, data, sizeof unit);
  // The bytes are requested from the fifo and not released until confirm, so the callback must run
  // between the two calls.
  const std::uint8_t* bytes = face->request(face, unit.length);
  if (!bytes) return 0;
  if (self.callback_) {
    // The encoder's times are relative to its first sample; adding first_ puts them back on the
    // caller's time line.
    const HRESULT hr = self.callback_(self.context_, self.first_ + unit.time, bytes, unit.length);
    if (FAILED(hr) && SUCCEEDED(self.callbackFailure_)) self.callbackFailure_ = hr;
  }
  // Confirmed even when the callback failed, so that the unit does not stay in the fifo ahead of
  // the next one.
  face->confirm(face, unit.length);
  return 0;
}
