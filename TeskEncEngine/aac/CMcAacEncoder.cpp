#include "TeskEncEngine/aac/CMcAacEncoder.h"

#include "TeskEncEngine/aac/AacBitrateCode.h"
#include "TeskEncodeResult.h"
#include "TeskMultiplexer.h"
#include "common/log/TeskRovaLoggerHelper.h"
#include "platform/com/Boundary.h"

using platform::codecsdk::AacAudioUnitInfo;
using platform::codecsdk::BufferStream;

namespace {

constexpr std::uint32_t kRingBytes = 0x10000;
constexpr std::uint32_t kChunkBytes = 0x2000;

}  // namespace

// The encoder goes first because it was initialised on the write half of these streams.
AAC_ENCODER_INSTANCE::~AAC_ENCODER_INSTANCE() {
  aacOutAudioFree(encoder);
  free_fifo_buf(streams);
}

HRESULT CMcAacEncoder::CreateInstance(ITeskAudioEncoder** out, ITeskLogger* logger, IRovaAudioInfo* format,
                                      const TeskAacEncodeParam* param) {
  return platform::CreateComObject<CMcAacEncoder, ITeskAudioEncoder>(
      out, [&](CMcAacEncoder& object) { return object.Init(format, param); }, logger);
}

CMcAacEncoder::CMcAacEncoder(ITeskLogger* logger) : log_(logger) {
  // A logger that cannot be made stays null, and nothing is logged.
  (void)CreateRovaLoggerHelperOverTeskLogger(logger, sdkLogger_.ReleaseAndGetAddressOf());
}

CMcAacEncoder::~CMcAacEncoder() { Close(); }

HRESULT CMcAacEncoder::Init(IRovaAudioInfo* format, const TeskAacEncodeParam* param) {
  log_.Info(L"CMcAacEncoder::Init()");
  if (!format || !param) return TESK_E_INVALID_PARAMETER;
  if (FAILED(CheckStereoPairSource(log_.Get(), format))) return TESK_E_INVALID_PARAMETER;
  format_ = platform::ComPtr<IRovaAudioInfo>(format);

  // Encoders from an earlier Init hold the old bridge's callbacks, so they are dropped before the
  // bridge is replaced.
  instances_.clear();
  bridge_ = std::make_unique<CMcCallbackBridge>(sdkLogger_.Get(), false);
  settings_ = std::make_unique<platform::codecsdk::AacOutSettings>();
  aacOutAudioDefaults(settings_.get(), 0);
  settings_->channels = 2;
  settings_->bitsPerSample = 16;
  settings_->bitrateCode = AacBitrateCode(param->Bitrate);
  const INT rate = format->GetSamplesPerSec();
  log_.Info(L"audio info - channel %d, bits per samples %d, samples per sec %d, bitrate %d", 2, 16, rate,
            param->Bitrate);
  // Checked once, before any encoder is made, because every pair shares the same stereo 16-bit
  // settings and sample rate.
  if (aacOutAudioChkSettings(bridge_->Callbacks(), settings_.get(), 0, rate, 2, 0) != 0) {
    log_.Error(L"aacOutAudioChkSettings() error");
    return TESK_E_AAC_CODEC;
  }
  for (INT pair = 0; pair < StereoPairCount(format->GetChannels()); ++pair) {
    auto instance = std::make_shared<AAC_ENCODER_INSTANCE>();
    instance->pair = pair;
    instance->owner = this;
    instance->streams = new_fifo_buf(kRingBytes, kChunkBytes);
    if (instance->streams) {
      // The hook must be in place before aacOutAudioInit gets the streams; reserved10 carries the
      // object through the SDK's plain function pointer.
      instance->streams->read.auxInfo = &FrameHook;
      instance->streams->read.reserved10 = this;
      instance->encoder = aacOutAudioNew(bridge_->Callbacks(), settings_.get(), 0, -1, rate);
    }
    // When the FIFO could not be made, encoder is still null, so this one test covers both
    // failures and streams is not dereferenced.
    if (!instance->encoder || aacOutAudioInit(instance->encoder, &instance->streams->write) != 0) {
      settings_.reset();
      log_.Error(L"aacOutAudioNew() error");
      return TESK_E_AAC_CODEC;
    }
    instances_.push_back(std::move(instance));
  }
  // SetAudioBuffer and Open test the splitter, so on a fresh or closed object a failed Init leaves
  // both refusing.
  splitter_ = std::make_unique<StereoPairSplitter>(format);
  param_ = *param;
  return S_OK;
}

HRESULT CMcAacEncoder::SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept {
  multiplexer_ = platform::ComPtr<ITeskMultiplexer>(multiplexer);
  return S_OK;
}

HRESULT CMcAacEncoder::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!format_) return E_FAIL;
  format_.CopyTo(out);
  return S_OK;
}

HRESULT CMcAacEncoder::Open() noexcept {
  return !instances_.empty() && format_ && splitter_ && multiplexer_ ? S_OK : TESK_E_INVALID_PARAMETER;
}

HRESULT CMcAacEncoder::SetAudioBuffer(INT64 time, const BYTE* data, UINT length) noexcept try {
  if (!splitter_) return TESK_E_INVALID_PARAMETER;
  if (firstTime_ == std::numeric_limits<INT64>::min()) firstTime_ = time;
  const HRESULT split = splitter_->Split(data, length, [this](INT pair, const BYTE* samples, UINT bytes) -> HRESULT {
    const int put = aacOutAudioPutBytes(instances_[static_cast<std::size_t>(pair)]->encoder, samples, bytes);
    if (put == 0) return S_OK;
    log_.Error(L"aacOutAudioPutBytes() error : %d", put);
    return TESK_E_AUDIO_ENCODE;
  });
  if (FAILED(split)) return split;
  return TakeDeliveryFailure();
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMcAacEncoder::Flush() noexcept try {
  log_.Info(L"CMcAacEncoder::Flush()");
  for (const auto& instance : instances_) aacOutAudioDone(instance->encoder, 0);
  return TakeDeliveryFailure();
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Reading clears the failure, so one refusal is reported once and later calls start from S_OK.
HRESULT CMcAacEncoder::TakeDeliveryFailure() {
  const HRESULT failure = deliveryFailure_;
  deliveryFailure_ = S_OK;
  return failure;
}

HRESULT CMcAacEncoder::Close() noexcept {
  splitter_.reset();
  settings_.reset();
  // The SDK encoders go before the bridge whose table they hold.
  instances_.clear();
  return S_OK;
}

HRESULT CMcAacEncoder::Reopen() noexcept try {
  const TeskAacEncodeParam kept = param_;
  const platform::ComPtr<IRovaAudioInfo> format = format_;
  Close();
  return Init(format.Get(), &kept);
} catch (...) {
  return platform::ResultOfCurrentException();
}

std::uint32_t CMcAacEncoder::FrameHook(BufferStream* reading, std::uint32_t, std::uint32_t identifier, void* data,
                                       std::uint32_t size) {
  auto* self = static_cast<CMcAacEncoder*>(reading->reserved10);
  if (!self) return 0;
  // The pair is found by the address of its reading half. An instance joins the list only after
  // its initialisation succeeded, so a report raised earlier matches nothing and is ignored.
  for (const auto& instance : self->instances_)
    if (&instance->streams->read == reading)
      return self->AuxInfoCallback(instance.get(), reading, identifier, data, size);
  return 0;
}

std::uint32_t CMcAacEncoder::AuxInfoCallback(AAC_ENCODER_INSTANCE* instance, BufferStream* reading,
                                             std::uint32_t identifier, void* data, std::uint32_t size) {
  if (identifier != platform::codecsdk::kAacAudioUnitCode) return 0;
  // The size is checked before the cast below, so a structure of another layout is not read as
  // AacAudioUnitInfo.
  if (size != sizeof(AacAudioUnitInfo)) {
    log_.Warn(L"CMcAacEncoder::AuxInfoCallback() - AUDIO_AU_CODE - InfoSize : %d, unknown", static_cast<INT>(size));
    return 0;
  }
  const auto* info = static_cast<const AacAudioUnitInfo*>(data);
  const BYTE* frame = reading->request(reading, info->length);
  if (!frame) return 0;
  // The frame is passed on before confirm, while the requested bytes are still held. With a first
  // time of 5000000 and a frame time of 200000, the multiplexer gets 5200000.
  if (multiplexer_) {
    const HRESULT delivered =
        multiplexer_->SetAudioEsBuffer(instance->pair, firstTime_ + info->time, frame, info->length);
    // Only the first failure is kept until it is collected; a later one does not replace it.
    if (FAILED(delivered) && SUCCEEDED(deliveryFailure_))
      deliveryFailure_ = delivered == TESK_E_DISK_FULL ? TESK_E_DISK_FULL : TESK_E_AUDIO_ENCODE;
  }
  // Confirmed even after a refused delivery, so the FIFO moves on and the next request starts at
  // the next frame.
  reading->confirm(reading, info->length);
  return 0;
}
