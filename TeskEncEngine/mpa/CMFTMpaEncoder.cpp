#include "TeskEncEngine/mpa/CMFTMpaEncoder.h"

#include "TeskEncEngine/mpa/MpaTime.h"
#include "TeskEncodeResult.h"
#include "TeskMultiplexer.h"
#include "platform/com/Boundary.h"

namespace mf = platform::mf;

namespace {

constexpr std::uint32_t kOutputCapacity = 0x10000;

// A refusal of the multiplexer is its own code; the transform's are the engine's.
[[nodiscard]] HRESULT EncoderResult(HRESULT result) {
  return HRESULT_FACILITY(result) == FACILITY_ITF ? result : TESK_E_AUDIO_ENCODE;
}

}  // namespace

HRESULT CMFTMpaEncoder::CreateInstance(ITeskAudioEncoder** out, ITeskLogger* logger, IRovaAudioInfo* format,
                                       const TeskMpaEncodeParam* param) {
  return platform::CreateComObject<CMFTMpaEncoder, ITeskAudioEncoder>(
      out, [&](CMFTMpaEncoder& object) { return object.Init(format, param); }, logger);
}

HRESULT CMFTMpaEncoder::Init(IRovaAudioInfo* format, const TeskMpaEncodeParam* param) {
  log_.Info(L"CMFTMpaEncoder::Init()");
  if (!format || !param) return TESK_E_INVALID_PARAMETER;
  if (FAILED(CheckStereoPairSource(log_.Get(), format))) return TESK_E_INVALID_PARAMETER;
  format_ = platform::ComPtr<IRovaAudioInfo>(format);
  param_ = *param;
  instances_.clear();
  for (INT pair = 0; pair < StereoPairCount(format->GetChannels()); ++pair) {
    auto instance = std::make_shared<MPA_ENCODER_INSTANCE>();
    instance->pair = pair;
    instance->owner = this;
    if (const HRESULT created = CreateTransform(*instance, format->GetSamplesPerSec()); FAILED(created)) {
      // One failed pair drops the pairs already made, and Open then refuses the empty list.
      instances_.clear();
      return created;
    }
    instances_.push_back(std::move(instance));
  }
  // Made last: Reopen has cleared it, so if a transform fails there, SetAudioBuffer finds no
  // splitter and refuses instead of indexing an empty list.
  splitter_ = std::make_unique<StereoPairSplitter>(format);
  return S_OK;
}

HRESULT CMFTMpaEncoder::CreateTransform(MPA_ENCODER_INSTANCE& instance, INT rate) {
  const mf::MFT_REGISTER_TYPE_INFO input{mf::MFMediaType_Audio, mf::MFAudioFormat_PCM};
  const mf::MFT_REGISTER_TYPE_INFO output{mf::MFMediaType_Audio, mf::MFAudioFormat_MPEG};
  std::vector<std::unique_ptr<mf::Activate>> found;
  // Synchronous transforms fit the direct ProcessInput and ProcessOutput calls made here, and the
  // sorted result lets the first entry be taken.
  const HRESULT enumerated = mf::MFTEnumEx(
      mf::MFT_CATEGORY_AUDIO_ENCODER,
      mf::MFT_ENUM_FLAG_SYNCMFT | mf::MFT_ENUM_FLAG_LOCALMFT | mf::MFT_ENUM_FLAG_SORTANDFILTER, &input, &output, found);
  if (FAILED(enumerated)) {
    log_.Error(L"MFTEnumEx() return error : %08x", static_cast<UINT>(enumerated));
    return E_FAIL;
  }
  if (found.empty()) {
    log_.Error(L"MFTEnumEx() return success. but AudioFormat_AAC not found");
    return E_FAIL;
  }
  if (const HRESULT activated = found.front()->ActivateObject(instance.transform); FAILED(activated)) return activated;

  const auto samplesPerSecond = static_cast<std::uint32_t>(rate);
  mf::MediaType outputType;
  outputType.SetGUID(mf::MF_MT_MAJOR_TYPE, mf::MFMediaType_Audio);
  outputType.SetGUID(mf::MF_MT_SUBTYPE, mf::MFAudioFormat_MPEG);
  outputType.SetUINT32(mf::MF_MT_AUDIO_NUM_CHANNELS, 2);
  outputType.SetUINT32(mf::MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
  outputType.SetUINT32(mf::MF_MT_AUDIO_SAMPLES_PER_SECOND, samplesPerSecond);
  // Bits to bytes: 192000 gives 24000.
  outputType.SetUINT32(mf::MF_MT_AUDIO_AVG_BYTES_PER_SECOND, static_cast<std::uint32_t>(param_.Bitrate) >> 3);
  // The output type is set ahead of the input type, as Media Foundation encoders commonly require.
  if (const HRESULT set = instance.transform->SetOutputType(0, outputType, 0); FAILED(set)) {
    log_.Error(L"IMFTransform::SetOutputType() error %08x", static_cast<UINT>(set));
    return set;
  }
  mf::MediaType inputType;
  inputType.SetGUID(mf::MF_MT_MAJOR_TYPE, mf::MFMediaType_Audio);
  inputType.SetGUID(mf::MF_MT_SUBTYPE, mf::MFAudioFormat_PCM);
  inputType.SetUINT32(mf::MF_MT_AUDIO_NUM_CHANNELS, 2);
  inputType.SetUINT32(mf::MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
  inputType.SetUINT32(mf::MF_MT_AUDIO_SAMPLES_PER_SECOND, samplesPerSecond);
  // Two channels of 16 bits make 4 bytes a sample frame, the same 4 that PushEncoder divides by.
  inputType.SetUINT32(mf::MF_MT_AUDIO_BLOCK_ALIGNMENT, 4);
  inputType.SetUINT32(mf::MF_MT_AUDIO_AVG_BYTES_PER_SECOND, samplesPerSecond * 4);
  if (const HRESULT set = instance.transform->SetInputType(0, inputType, 0); FAILED(set)) {
    log_.Error(L"IMFTransform::SetInputType() error %08x", static_cast<UINT>(set));
    return set;
  }
  return S_OK;
}

HRESULT CMFTMpaEncoder::SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept {
  multiplexer_ = platform::ComPtr<ITeskMultiplexer>(multiplexer);
  return S_OK;
}

HRESULT CMFTMpaEncoder::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!format_) return E_FAIL;
  format_.CopyTo(out);
  return S_OK;
}

HRESULT CMFTMpaEncoder::Open() noexcept {
  return !instances_.empty() && format_ && splitter_ && multiplexer_ ? S_OK : TESK_E_INVALID_PARAMETER;
}

HRESULT CMFTMpaEncoder::Drain(MPA_ENCODER_INSTANCE& instance) {
  mf::TransformSample sample;
  sample.bytes.reserve(kOutputCapacity);
  // A transform that needs more input answers with a failure code, which is the normal way out of
  // this loop.
  while (SUCCEEDED(instance.transform->ProcessOutput(0, sample))) {
    if (!multiplexer_) return TESK_E_AUDIO_ENCODE;
    const HRESULT delivered =
        multiplexer_->SetAudioEsBuffer(instance.pair, TicksFromTransformTime(sample.time), sample.bytes.data(),
                                       static_cast<UINT>(sample.bytes.size()));
    if (FAILED(delivered)) return delivered;
  }
  return S_OK;
}

HRESULT CMFTMpaEncoder::PushEncoder(MPA_ENCODER_INSTANCE& instance, INT64 time, const BYTE* data, UINT length) {
  mf::TransformSample sample;
  sample.bytes.assign(data, data + length);
  sample.time = TransformTimeFromTicks(time);
  // At 48000 Hz, 4608 bytes are 4608 * 10000000 / 192000 = 240000 units, or 24 ms. The product
  // outgrows 32 bits, hence the cast.
  sample.duration = static_cast<std::int64_t>(length) * 10'000'000 / (format_->GetSamplesPerSec() * 4);
  if (const HRESULT processed = instance.transform->ProcessInput(0, sample, 0); FAILED(processed)) {
    log_.Error(L"IMFTransform::ProcessInput() error : %08x", static_cast<UINT>(processed));
    return processed;
  }
  // Emptied after each input, because a transform still holding output may refuse the next one.
  return Drain(instance);
}

HRESULT CMFTMpaEncoder::SetAudioBuffer(INT64 time, const BYTE* data, UINT length) noexcept try {
  if (!splitter_) return TESK_E_INVALID_PARAMETER;
  HRESULT failure = S_OK;
  const HRESULT split = splitter_->Split(data, length, [&](INT pair, const BYTE* samples, UINT bytes) {
    failure = PushEncoder(*instances_[static_cast<std::size_t>(pair)], time, samples, bytes);
    return failure;
  });
  if (SUCCEEDED(split)) return S_OK;
  log_.Error(L"PushEncoder() error");
  return EncoderResult(failure);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMFTMpaEncoder::Flush() noexcept try {
  log_.Info(L"CMFTMpaEncoder::Flush()");
  HRESULT result = S_OK;
  for (const auto& instance : instances_) {
    HRESULT flushed = instance->transform->ProcessMessage(mf::MFT_MESSAGE_COMMAND_DRAIN);
    if (SUCCEEDED(flushed)) flushed = Drain(*instance);
    if (FAILED(flushed) && SUCCEEDED(result)) result = EncoderResult(flushed);
  }
  if (FAILED(result)) log_.Error(L"CMFTMpaEncoder::Flush() error : %08x", static_cast<UINT>(result));
  return result;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMFTMpaEncoder::Close() noexcept {
  splitter_.reset();
  instances_.clear();
  return S_OK;
}

HRESULT CMFTMpaEncoder::Reopen() noexcept try {
  const TeskMpaEncodeParam kept = param_;
  const platform::ComPtr<IRovaAudioInfo> format = format_;
  Close();
  return Init(format.Get(), &kept);
} catch (...) {
  return platform::ResultOfCurrentException();
}
