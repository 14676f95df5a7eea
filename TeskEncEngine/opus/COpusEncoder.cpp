/*
 * Cuts incoming 16-bit PCM into 20 ms stereo frames, encodes them with libopus and passes the
 * packets to the multiplexer. Init builds the encoders and the splitter, SetMultiplexer must come
 * before Open, and Open only checks that both have happened. A block then runs through
 * SetAudioBuffer, the splitter, EncodeRun and EncodeFrame. Flush has to precede Close when the
 * last partial frame is wanted, because Close drops the instances and the samples they hold.
 */
#include "TeskEncEngine/opus/COpusEncoder.h"

#include "TeskEncodeResult.h"
#include "TeskMultiplexer.h"
#include "platform/com/Boundary.h"

namespace {

constexpr INT64 kTicksPerSecond = 27'000'000;
// 16-bit stereo.
constexpr UINT kBytesPerFrame = 4;

}  // namespace

// The instance owns its libopus encoder; a copy would destroy it twice, so instances are shared by
// pointer and not copied.
OPUS_ENCODER_INSTANCE::~OPUS_ENCODER_INSTANCE() { opus_encoder_destroy(encoder); }

HRESULT COpusEncoder::CreateInstance(ITeskAudioEncoder** out, ITeskLogger* logger, IRovaAudioInfo* format,
                                     const TeskOpusEncodeParam* param) {
  return platform::CreateComObject<COpusEncoder, ITeskAudioEncoder>(
      out, [&](COpusEncoder& object) { return object.Init(format, param); }, logger);
}

HRESULT COpusEncoder::Init(IRovaAudioInfo* format, const TeskOpusEncodeParam* param) {
  log_.Info(L"COpusEncoder::Init()");
  if (!format || !param) return TESK_E_INVALID_PARAMETER;
  if (FAILED(CheckStereoPairSource(log_.Get(), format))) return TESK_E_INVALID_PARAMETER;
  format_ = platform::ComPtr<IRovaAudioInfo>(format);
  const INT rate = format->GetSamplesPerSec();
  log_.Info(L"audio info - channel %d, samples per sec %d, bits per samples %d, bitrate %d", 2, rate, 16,
            param->Bitrate);

  instances_.clear();
  const std::size_t second = static_cast<std::size_t>(rate) * kBytesPerFrame;
  for (INT pair = 0; pair < StereoPairCount(format->GetChannels()); ++pair) {
    auto instance = std::make_shared<OPUS_ENCODER_INSTANCE>();
    instance->pair = pair;
    instance->owner = this;
    int error = OPUS_OK;
    instance->encoder = opus_encoder_create(rate, 2, OPUS_APPLICATION_AUDIO, &error);
    if (error != OPUS_OK || !instance->encoder) {
      log_.Error(L"Failed to create Opus encoder : %d", error);
      // The pairs built so far go as well, so Open refuses an encoder that lacks some of its
      // pairs.
      instances_.clear();
      return TESK_E_OPUS_CREATE;
    }
    opus_encoder_ctl(instance->encoder, OPUS_SET_BITRATE(param->Bitrate));
    instance->hold.reserve(second);
    // opus_encode gets this size as its packet limit: 192000 bytes at 48 kHz, where the PCM of one
    // frame is 3840.
    instance->output.resize(second);
    instances_.push_back(std::move(instance));
  }
  splitter_ = std::make_unique<StereoPairSplitter>(format);
  param_ = *param;
  return S_OK;
}

HRESULT COpusEncoder::SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept {
  multiplexer_ = platform::ComPtr<ITeskMultiplexer>(multiplexer);
  return S_OK;
}

HRESULT COpusEncoder::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!format_) return E_FAIL;
  format_.CopyTo(out);
  return S_OK;
}

HRESULT COpusEncoder::Open() noexcept {
  return !instances_.empty() && format_ && splitter_ && multiplexer_ ? S_OK : TESK_E_INVALID_PARAMETER;
}

INT COpusEncoder::SampleRate() const { return format_->GetSamplesPerSec(); }

UINT COpusEncoder::FrameBytes() const { return static_cast<UINT>(SampleRate() / 50) * kBytesPerFrame; }

HRESULT COpusEncoder::EncodeFrame(OPUS_ENCODER_INSTANCE& instance, const BYTE* frame, INT64 time) {
  // libopus reads native-endian samples; the PCM is little-endian, as is every host we build for.
  const opus_int32 encoded =
      opus_encode(instance.encoder, reinterpret_cast<const opus_int16*>(frame), SampleRate() / 50,
                  instance.output.data(), static_cast<opus_int32>(instance.output.size()));
  if (encoded < 0) {
    log_.Error(L"opus_encode() error : %d", static_cast<INT>(encoded));
    return TESK_E_AUDIO_ENCODE;
  }
  if (!multiplexer_) return TESK_E_AUDIO_ENCODE;
  // The packet lies in the pair's output buffer, which its next frame overwrites. S_FALSE, which a
  // multiplexer may answer for a pair it does not write, comes back as S_OK, so a dropped pair is
  // no encoding failure.
  const HRESULT delivered =
      multiplexer_->SetAudioEsBuffer(instance.pair, time, instance.output.data(), static_cast<UINT>(encoded));
  return FAILED(delivered) ? delivered : S_OK;
}

// Less than a whole frame is held between calls. At 48 kHz a 5000-byte run with nothing held
// encodes 3840 bytes in place and holds 1160, timed 540000 ticks after the run's start. A second
// such run gives 2680 bytes to fill that frame, which goes out under the held time, and holds its
// last 2320 from 376875 ticks after its own start.
HRESULT COpusEncoder::EncodeRun(OPUS_ENCODER_INSTANCE& instance, const BYTE* data, UINT length, INT64 time) {
  const UINT frameBytes = FrameBytes();
  UINT used = 0;
  while (used < length) {
    const UINT left = length - used;
    // Times from the run's start, so rounding does not add up over a long run.
    const INT64 at = time + static_cast<INT64>(used / kBytesPerFrame) * kTicksPerSecond / SampleRate();
    const auto held = static_cast<UINT>(instance.hold.size());
    if (held + left < frameBytes) {
      if (held == 0) instance.holdTime = at;
      instance.hold.insert(instance.hold.end(), data + used, data + length);
      return S_OK;
    }
    HRESULT encoded = S_OK;
    if (held > 0) {
      const UINT taken = frameBytes - held;
      instance.hold.insert(instance.hold.end(), data + used, data + used + taken);
      encoded = EncodeFrame(instance, instance.hold.data(), instance.holdTime);
      // Cleared before the result is looked at, so a frame that failed is not sent again with the
      // next run.
      instance.hold.clear();
      used += taken;
    } else {
      encoded = EncodeFrame(instance, data + used, at);
      used += frameBytes;
    }
    if (FAILED(encoded)) return encoded;
  }
  return S_OK;
}

HRESULT COpusEncoder::SetAudioBuffer(INT64 time, const BYTE* data, UINT length) noexcept try {
  if (!splitter_) return TESK_E_INVALID_PARAMETER;
  const HRESULT split = splitter_->Split(data, length, [&](INT pair, const BYTE* samples, UINT bytes) {
    // The pairs of one block share its start time; pair indexes the instances Init made from the
    // same format as the splitter.
    const HRESULT encoded = EncodeRun(*instances_[static_cast<std::size_t>(pair)], samples, bytes, time);
    if (FAILED(encoded)) log_.Error(L"SetAudioBuffer() error : %08x", static_cast<UINT>(encoded));
    return encoded;
  });
  return FAILED(split) ? TESK_E_AUDIO_ENCODE : S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT COpusEncoder::Flush() noexcept try {
  log_.Info(L"COpusEncoder::Flush()");
  HRESULT result = S_OK;
  for (const auto& instance : instances_) {
    if (instance->hold.empty()) continue;
    // What is held is shorter than a frame, so this only grows the buffer: 1160 held bytes get
    // 2680 zero bytes at 48 kHz.
    instance->hold.resize(FrameBytes(), 0);
    const HRESULT encoded = EncodeFrame(*instance, instance->hold.data(), instance->holdTime);
    instance->hold.clear();
    if (FAILED(encoded)) {
      log_.Error(L"COpusEncoder::Flush() error : %08x", static_cast<UINT>(encoded));
      if (SUCCEEDED(result)) result = TESK_E_AUDIO_ENCODE;
    }
  }
  return result;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT COpusEncoder::Close() noexcept {
  splitter_.reset();
  instances_.clear();
  return S_OK;
}

HRESULT COpusEncoder::Reopen() noexcept try {
  const TeskOpusEncodeParam kept = param_;
  // Close leaves multiplexer_ alone, so no new SetMultiplexer is needed. The local reference keeps
  // the format alive while Init replaces format_.
  const platform::ComPtr<IRovaAudioInfo> format = format_;
  Close();
  return Init(format.Get(), &kept);
} catch (...) {
  return platform::ResultOfCurrentException();
}
