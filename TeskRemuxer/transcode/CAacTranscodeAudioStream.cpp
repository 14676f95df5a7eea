/*
 * Init picks a decoder by media type, builds the encoder for its PCM and registers DeliverUnit as
 * the encoder's callback. From then on a sample record triggers the work: AuxInfoCallback decodes
 * the collected unit piece by piece, EncodeDecoded applies level and mapping and feeds the
 * encoder, and finished AAC units come back through DeliverUnit to the multiplexer. Times stay on
 * the source's time line until DeliverUnit subtracts timeOffset_.
 */
#include "TeskRemuxer/transcode/CAacTranscodeAudioStream.h"

#include <algorithm>
#include <cstring>

#include "TeskRemuxer/transcode/CAdpcmDecoder.h"
#include "TeskRemuxer/transcode/CTwosLpcmDecoder.h"
#include "TeskRemuxer/transcode/MixChannels.h"
#include "platform/codecsdk/AudioDecoder.h"

namespace {
constexpr std::uint32_t DECODE_BUFFER_BYTES = 192000;
constexpr INT MEDIA_TYPE_AAC = 143;
// Divided by the sample rate this gives the length of one AAC unit: 576000 ticks at 48000 Hz.
// Keeping the product whole until then avoids rounding twice.
constexpr std::int64_t AAC_FRAME_TICKS = 27000000LL * 1024;
}  // namespace

void CAacTranscodeAudioStream::DecoderDeleter::operator()(platform::codecsdk::BufferStream* decoder) const {
  decoder->done(decoder, 0);
  if (sdk)
    platform::codecsdk::freeAudioDecoder(decoder);
  else
    decoder->free(decoder);
}

// A mapping whose mode is 0 counts as none, so EncodeDecoded skips the mixing step for it.
CAacTranscodeAudioStream::CAacTranscodeAudioStream(ITeskLogger* logger, std::int32_t level,
                                                   const RovaAudioChannelMapping* mapping)
    : CAudioStream(logger),
      level_(level),
      mapping_(mapping && mapping->mode ? std::optional(*mapping) : std::nullopt),
      ac3ModulePath_(platform::ModulePath(L"mc_dec_dd.so")) {}

CAacTranscodeAudioStream::~CAacTranscodeAudioStream() {
  // Closed first: the encoder may outlive this stream in another's hands,
  // but never calls back into it again.
  if (encoder_) (void)encoder_->Close();
  encoder_ = nullptr;
}

// Returns null after a warning that names the failed step; CreateDecoder turns that into
// TESK_REMUX_E_AUDIO_DECODE.
platform::codecsdk::BufferStream* CAacTranscodeAudioStream::OpenAc3Decoder() {
  if (FAILED(ac3Module_.LoadPath(ac3ModulePath_))) {
    log_.Warn(L"AC3 codec is not installed. cannot be decode");
    return nullptr;
  }
  using Open = platform::codecsdk::BufferStream* (*)(void*, void*, int);
  const auto open = ac3Module_.Export<Open>("open_DDin_Audio_stream");
  if (!open) {
    log_.Warn(L"open_DDin_Audio_stream_proc() is not found");
    return nullptr;
  }
  platform::codecsdk::BufferStream* decoder = open(nullptr, nullptr, 0);
  if (!decoder) log_.Warn(L"open_DDin_Audio_stream_proc() return nullptr");
  return decoder;
}

// Besides the decoder this settles pcmChannels_ and pcmBits_, which describe the decoded PCM to
// the encoder, the level controller and the time calculation. Only media type 230 keeps the
// source's bit depth; the other kinds are set to 16.
HRESULT CAacTranscodeAudioStream::CreateDecoder(INT mediaType, const RemuxAudioInfo& info) {
  pcmChannels_ = info.channels;
  pcmBits_ = info.bitsPerSample;
  platform::codecsdk::BufferStream* decoder = nullptr;
  bool sdk = false;
  if (mediaType == 131 || mediaType == 132) {
    decoder = platform::codecsdk::createDecoderMpegAudio(0, 0, 0);
    sdk = true;
    pcmBits_ = 16;
  } else if (mediaType >= 140 && mediaType <= 143) {
    decoder = platform::codecsdk::createDecoderAAC(0, 0, 0);
    sdk = true;
    pcmBits_ = 16;
  } else if (mediaType >= 150 && mediaType <= 154) {
    decoder = OpenAc3Decoder();
    if (!decoder) return TESK_REMUX_E_AUDIO_DECODE;
    pcmBits_ = 16;
  } else if (mediaType == 230) {
    decoder = CreateTwosLpcmDecoder(info);
  } else if (mediaType == 232 || mediaType == 233) {
    decoder = CreateAdpcmDecoder(info);
    pcmBits_ = 16;
  } else {
    log_.Warn(L"Unknown stream. not supported");
    return TESK_REMUX_E_AUDIO_DECODE;
  }
  if (!decoder) return E_FAIL;
  // Ownership passes to decoder_ together with the flag that selects the matching way to free it.
  decoder_ = {decoder, DecoderDeleter{sdk}};
  decoder->auxInfo(decoder, 0, platform::codecsdk::kAudioInitFrameParser, nullptr, 0);
  return S_OK;
}

HRESULT CAacTranscodeAudioStream::Init(INT mediaType, const RemuxAudioInfo* info, ITeskRemuxMultiplexer* multiplexer) {
  if (!info || !multiplexer) return E_POINTER;
  if (const HRESULT hr = CreateDecoder(mediaType, *info); FAILED(hr)) return hr;
  // Both values are divisors later on, in the ADPCM buffer size below and in the time steps of
  // AuxInfoCallback and DeliverUnit, so zero is refused here.
  if (!info->samplesPerSec || !pcmChannels_) return TESK_REMUX_E_AAC_SETTINGS;
  platform::ComPtr<IRovaAudioInfo> pcmFormat;
  if (const HRESULT hr = CreateRovaAudioInfo(pcmFormat.ReleaseAndGetAddressOf(), nullptr); FAILED(hr)) return hr;
  pcmFormat->SetSamplesPerSec(static_cast<INT>(info->samplesPerSec));
  pcmFormat->SetChannels(static_cast<INT>(pcmChannels_));
  pcmFormat->SetBitsPerSample(static_cast<INT>(pcmBits_));
  if (const HRESULT hr = CreateMcAacEncoder(encoder_.ReleaseAndGetAddressOf(), log_.Get(), pcmFormat.Get()); FAILED(hr))
    return hr;
  if (level_ != 0) levelController_ = std::make_unique<CAudioLevelController>(log_.Get(), pcmBits_, level_);
  if (const HRESULT hr = encoder_->SetOutputCallback(&DeliverUnit, this); FAILED(hr)) return hr;
  // A decoded ADPCM block may be larger than the usual buffer.
  std::uint32_t decodeBytes = DECODE_BUFFER_BYTES;
  // Each channel's header yields one sample and each further byte two. A stereo block of 2048
  // bytes gives (2048 - 8) / 2 * 2 + 1 = 2041 samples per channel, or 8164 bytes, which still fits
  // the usual buffer. The first condition also keeps the unsigned subtraction from wrapping.
  if ((mediaType == 232 || mediaType == 233) && info->blockAlign > 4u * info->channels)
    decodeBytes = std::max<std::uint32_t>(
        decodeBytes, info->channels * ((info->blockAlign - 4u * info->channels) / info->channels * 2 + 1) * 2);
  decoded_.resize(decodeBytes);
  // What the multiplexer gets is stereo 16-bit AAC at 128 kbit/s, whatever
  // came in.
  RemuxAudioInfo output = *info;
  // The sample rate is carried over from the source, as no resampling takes place.
  output.channels = 2;
  output.bitsPerSample = 16;
  output.avgBytesPerSec = 128000 / 8;
  return InitAudioOutput(MEDIA_TYPE_AAC, output, multiplexer);
}

std::uint32_t CAacTranscodeAudioStream::AuxInfoCallback(std::uint32_t, std::uint32_t identifier, const void* record,
                                                        std::uint32_t size) {
  if (identifier != AUX_SAMPLE_INFO) return 0;
  SAMPLE_INFO sample{};
  if (record) std::memcpy(&sample, record, size < sizeof sample ? size : sizeof sample);
  // The record must have the exact size and its cbSize must match the bytes collected; otherwise
  // the unit is discarded and the stream goes on with the next one.
  if (!record || size != sizeof sample || sample.cbSize != es_.Size()) {
    log_.Warn(L"CAudioStream::AuxInfoCallback() - SAMPLE_INFO - InfoSize : %d, p->cbSize : %d, m_EsFilledSize : %d",
              static_cast<INT>(size), static_cast<INT>(sample.cbSize), static_cast<INT>(es_.Size()));
    es_.Clear();
    return 0;
  }
  const std::int64_t time = sample.rtStart;
  // The unit is decoded where it was collected; the decoders only read it.
  auto* input = const_cast<std::uint8_t*>(es_.Data());
  const std::uint32_t inputSize = es_.Size();
  std::uint32_t at = 0;
  // Advances by the PCM each pass yields: 4096 bytes of 16-bit stereo are 1024 frames, which at
  // 48000 Hz move it 576000 ticks.
  std::int64_t unitTime = time;
  while (at < inputSize) {
    // Built anew for each pass, because capacity goes in as the buffer size and is read back after
    // copy as the number of PCM bytes.
    platform::codecsdk::McAudioOutput output{decoded_.data(), static_cast<std::uint32_t>(decoded_.size())};
    decoder_->auxInfo(decoder_.get(), 0, platform::codecsdk::kAudioSetOutput, &output, sizeof output);
    const std::uint32_t taken = decoder_->copy(decoder_.get(), input + at, inputSize - at);
    // Limiting the step to what is left keeps at from passing inputSize, which would make the next
    // subtraction wrap.
    at += std::min<std::uint32_t>(taken, inputSize - at);
    // A length beyond the buffer is no frame.
    if (output.capacity != 0 && output.capacity <= decoded_.size()) {
      if (const HRESULT hr = EncodeDecoded(unitTime, decoded_.data(), output.capacity); FAILED(hr)) {
        // The callback returns 0 in any case, so the kept error is how the failure gets out; the
        // rest of the unit is dropped.
        KeepFailure(hr);
        break;
      }
      // Several frames in one unit follow each other on the time line.
      unitTime += static_cast<std::int64_t>(output.capacity / (pcmChannels_ * ((pcmBits_ + 7) / 8))) * 27000000 /
                  info_.samplesPerSec;
    }
    // A decoder that takes nothing more ends the unit, so the loop cannot spin.
    if (taken == 0) break;
  }
  es_.Clear();
  currentTime_ = time;
  return 0;
}

// The level is applied in place before the mix. The mixed block is as long as the input, so the
// channel count and bit depth announced to the encoder still hold.
HRESULT CAacTranscodeAudioStream::EncodeDecoded(std::int64_t time, std::uint8_t* pcm, std::uint32_t length) {
  if (levelController_) levelController_->ApplyLevel(pcm, length);
  if (mapping_) {
    mixed_.resize(length);
    MixChannels(*mapping_, pcmChannels_, pcmBits_, pcm, length, mixed_.data());
    pcm = mixed_.data();
  }
  return encoder_->PutAudio(time, pcm, length);
}

HRESULT CAacTranscodeAudioStream::DeliverUnit(void* context, std::int64_t time, const BYTE* data, UINT length) {
  auto& self = *static_cast<CAacTranscodeAudioStream*>(context);
  // Units from the cut on are dropped with S_OK, so that the encoder does not take the end of the
  // section for a failure.
  if (time >= self.cutTime_) return S_OK;
  SAMPLE_INFO sample{};
  sample.rtStart = time - self.timeOffset_;
  // At 44100 Hz a unit lasts 626938 ticks, with the fraction cut off. The stop is worked out from
  // the unit's own start, so the loss does not build up from unit to unit.
  sample.rtStop = time + AAC_FRAME_TICKS / self.info_.samplesPerSec - self.timeOffset_;
  sample.cbSize = length;
  sample.bTimeValid = 1;
  self.MarkShownRange(sample);
  if (!self.multiplexer_) return S_OK;
  const HRESULT hr = self.KeepFailure(self.multiplexer_->SetAudioEsBuffer(&sample, data, length));
  // Success codes other than S_OK are flattened; a failure goes back to the encoder, which reports
  // it from PutAudio or Flush.
  return hr >= 0 ? S_OK : hr;
}

// Does nothing when Init never got as far as creating the encoder.
HRESULT CAacTranscodeAudioStream::Flush() {
  if (!encoder_) return S_OK;
  const HRESULT hr = encoder_->Flush();
  if (FAILED(hr)) KeepFailure(hr);
  return hr;
}
