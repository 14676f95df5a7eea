/*
 * Turns collected AAC bytes into delivered units: the demuxer first writes a unit's bytes into
 * es_, then AuxInfoCallback gets the matching record and checks, rebases, frames and delivers the
 * unit. Init has to succeed before that, as it sets the multiplexer and the format the ADTS header
 * is made from. Once a sample record is handled the buffer is empty again, whatever the outcome,
 * and failures are kept in the stream because the callback answers 0.
 */
#include "TeskRemuxer/streams/CAudioStream.h"

#include <cstring>

#include "TeskRemuxer/streams/AdtsHeader.h"

namespace {
constexpr std::uint32_t AUDIO_RING_SIZE = 0x80000;
constexpr std::uint32_t AUDIO_RING_MARGIN = 0x10000;

bool IsAac(INT mediaType) { return mediaType >= 140 && mediaType <= 143; }
}  // namespace

CAudioStream::CAudioStream(ITeskLogger* logger) : CEsStream(logger) {}

HRESULT CAudioStream::Init(INT mediaType, const RemuxAudioInfo* info, ITeskRemuxMultiplexer* multiplexer) {
  if (!info || !multiplexer) return E_POINTER;
  if (!IsAac(mediaType)) {
    log_.Warn(L"CAudioStream::Init() - media type %d cannot be passed through", mediaType);
    return TESK_REMUX_E_AUDIO_DECODE;
  }
  return InitAudioOutput(mediaType, *info, multiplexer);
}

HRESULT CAudioStream::InitAudioOutput(INT outputType, const RemuxAudioInfo& output,
                                      ITeskRemuxMultiplexer* multiplexer) {
  const HRESULT hr = multiplexer->AddDemuxAudioInfo(outputType, &output);
  if (FAILED(hr)) return hr;
  info_ = output;
  return InitOutput(outputType, multiplexer, AUDIO_RING_SIZE, AUDIO_RING_MARGIN);
}

std::uint32_t CAudioStream::AuxInfoCallback(std::uint32_t, std::uint32_t identifier, const void* record,
                                            std::uint32_t size) {
  if (identifier != AUX_SAMPLE_INFO) return 0;
  SAMPLE_INFO sample{};
  // A short record is copied as far as it goes and the rest stays zero, so that the warning below
  // can still log its cbSize.
  if (record) std::memcpy(&sample, record, size < sizeof sample ? size : sizeof sample);
  if (!record || size != sizeof sample || sample.cbSize != es_.Size()) {
    log_.Warn(L"CAudioStream::AuxInfoCallback() - SAMPLE_INFO - InfoSize : %d, p->cbSize : %d, m_EsFilledSize : %d",
              static_cast<INT>(size), static_cast<INT>(sample.cbSize), static_cast<INT>(es_.Size()));
    es_.Clear();
    return 0;
  }

  // Taken before the offset comes off, since cutTime_ and currentTime_ are source times: with
  // offset 1000 and cut 5000, a unit at 4900 goes out as 3900 and one at 5000 is dropped.
  const std::int64_t start = sample.rtStart;
  if (sample.bTimeValid && start >= cutTime_) {
    es_.Clear();
    currentTime_ = start;
    return 0;
  }
  MarkShownRange(sample);
  if (sample.bTimeValid) {
    sample.rtStart -= timeOffset_;
    sample.rtStop -= timeOffset_;
  }
  if (es_.Size() >= 2 && !StartsWithAdtsSync(es_.Data(), es_.Size())) {
    const auto header = MakeAdtsHeader(info_.samplesPerSec, info_.channels, es_.Size());
    if (!header) {
      log_.Error(L"CAudioStream::AuxInfoCallback() - no ADTS header for rate : %u, channels : %u, size : %u",
                 info_.samplesPerSec, static_cast<UINT>(info_.channels), es_.Size());
      KeepFailure(TESK_REMUX_E_AUDIO_DECODE);
      es_.Clear();
      return 0;
    }
    es_.Prefix(header->data(), static_cast<std::uint32_t>(header->size()));
    // The record has to count the header too: a 200-byte frame goes out as 207.
    sample.cbSize = es_.Size();
  }
  KeepFailure(multiplexer_->SetAudioEsBuffer(&sample, es_.Data(), es_.Size()));
  es_.Clear();
  currentTime_ = start;
  return 0;
}
