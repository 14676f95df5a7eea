/*
 * Forwards PCM blocks to the multiplexer and keeps the source format that the multiplexer asks for
 * when it opens. SetMultiplexer has to come before Open, which only checks that both the format
 * and the multiplexer are there. No samples are held here, so Flush has nothing to write out.
 */
#include "TeskEncEngine/audio/CPcmEncoder.h"

#include "TeskEncodeResult.h"
#include "TeskMultiplexer.h"

CPcmEncoder::CPcmEncoder(ITeskLogger* logger, IRovaAudioInfo* format) : logger_(logger), format_(format) {}

HRESULT CPcmEncoder::CreateInstance(ITeskAudioEncoder** out, ITeskLogger* logger, IRovaAudioInfo* format) {
  if (!format) {
    if (logger) logger->ErrorLog(L"CPcmEncoder::CreateInstance() no source audio format");
    return TESK_E_INVALID_PARAMETER;
  }
  if (logger)
    logger->InfoLog(L"audio info - channel %d, samples per sec %d, bits per samples %d", format->GetChannels(),
                    format->GetSamplesPerSec(), format->GetBitsPerSample());
  return platform::CreateComObject<CPcmEncoder, ITeskAudioEncoder>(out, platform::NoInit{}, logger, format);
}

HRESULT CPcmEncoder::SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept {
  multiplexer_ = platform::ComPtr<ITeskMultiplexer>(multiplexer);
  return S_OK;
}

HRESULT CPcmEncoder::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!format_) return E_FAIL;
  format_.CopyTo(out);
  return S_OK;
}

HRESULT CPcmEncoder::Open() noexcept { return format_ && multiplexer_ ? S_OK : TESK_E_INVALID_PARAMETER; }

HRESULT CPcmEncoder::SetAudioBuffer(INT64 time, const BYTE* data, UINT length) noexcept {
  if (!multiplexer_) return TESK_E_AUDIO_ENCODE;
  // The multiplexer's own failure code is replaced here; CAviMultiplexer still answers its first
  // one from GetMuxErrorStatus.
  return FAILED(multiplexer_->SetAudioEsBuffer(0, time, data, length)) ? TESK_E_AUDIO_ENCODE : S_OK;
}

HRESULT CPcmEncoder::Close() noexcept {
  format_.Reset();
  return S_OK;
}
