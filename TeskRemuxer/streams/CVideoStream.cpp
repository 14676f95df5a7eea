/*
 * Bytes of an access unit gather in es_ until the chunk record and the sample record have both
 * arrived, in either order. The pair then goes through DeliverSample to DeliverRebased, which
 * decides by time whether to split, hold or write, and on to Write, which shifts the times and
 * calls the multiplexer. Times stay on the source's time line until Write.
 */
#include "TeskRemuxer/streams/CVideoStream.h"

#include <cstring>
#include <utility>

namespace {
constexpr std::uint32_t VIDEO_RING_SIZE = 0x4000000;
constexpr std::uint32_t VIDEO_RING_MARGIN = 0x800000;
constexpr INT MEDIA_TYPE_AV1 = 41;
}  // namespace

CVideoStream::CVideoStream(ITeskLogger* logger) : CEsStream(logger) {}

HRESULT CVideoStream::Init(INT mediaType, const RemuxVideoInfo* info, ITeskRemuxMultiplexer* multiplexer) {
  if (!info || !multiplexer) return E_POINTER;
  const HRESULT hr = multiplexer->AddDemuxVideoInfo(mediaType, info);
  if (FAILED(hr)) return hr;
  return InitOutput(mediaType, multiplexer, VIDEO_RING_SIZE, VIDEO_RING_MARGIN);
}

// A non-AV1 unit of 5000 collected bytes passes only with an 82-byte chunk record whose length is
// 5000, or a 72-byte sample record whose cbSize is 5000.
bool CVideoStream::RecordFits(std::uint32_t size, std::uint32_t expectedSize, std::uint32_t count) const {
  return mediaType_ == MEDIA_TYPE_AV1 || (size == expectedSize && count == es_.Size());
}

std::uint32_t CVideoStream::AuxInfoCallback(std::uint32_t, std::uint32_t identifier, const void* record,
                                            std::uint32_t size) {
  if (identifier == AUX_DMUX_CHUNK_INFO) {
    // The count is read only from a record that is as long as it must be.
    DMUX_CHUNK_INFO chunk{};
    // The copy is limited to the shorter of both sizes and goes into a zeroed struct, so a short
    // record accepted for AV1 reads as zero in its absent fields.
    if (record) std::memcpy(&chunk, record, size < sizeof chunk ? size : sizeof chunk);
    if (!record || !RecordFits(size, sizeof chunk, chunk.length)) {
      log_.Warn(
          L"CVideoStream::AuxInfoCallback() - DMUX_CHUNK_INFO - InfoSize : %d, p->length : %d, "
          L"m_EsFilledSize : %d",
          static_cast<INT>(size), static_cast<INT>(chunk.length), static_cast<INT>(es_.Size()));
      es_.Clear();
      return 0;
    }
    pendingChunk_ = std::make_unique<DMUX_CHUNK_INFO>(chunk);
  } else if (identifier == AUX_SAMPLE_INFO) {
    SAMPLE_INFO sample{};
    if (record) std::memcpy(&sample, record, size < sizeof sample ? size : sizeof sample);
    if (!record || !RecordFits(size, sizeof sample, sample.cbSize)) {
      log_.Warn(
          L"CVideoStream::AuxInfoCallback() - SAMPLE_INFO - InfoSize : %d, p->cbSize : %d, "
          L"m_EsFilledSize : %d",
          static_cast<INT>(size), static_cast<INT>(sample.cbSize), static_cast<INT>(es_.Size()));
      es_.Clear();
      return 0;
    }
    pendingSample_ = std::make_unique<SAMPLE_INFO>(sample);
  } else {
    return 0;
  }

  if (pendingChunk_ && pendingSample_) {
    // Set once and never reset here, so later units without the flag are delivered too.
    if (pendingChunk_->flags & DMUX_CHUNK_RANDOM_ACCESS) started_ = true;
    // A failure is kept as the stream's error; the callback answers the
    // decoder nothing.
    if (started_) (void)DeliverSample(*pendingSample_, es_.Data(), es_.Size(), pendingChunk_->flags);
    // Runs whether or not the unit was delivered, so that the next one starts with an empty buffer
    // and no records.
    es_.Clear();
    pendingChunk_.reset();
    pendingSample_.reset();
  }
  return 0;
}

HRESULT CVideoStream::DeliverSample(const SAMPLE_INFO& sample, const BYTE* data, UINT length, UINT chunkFlags) {
  return DeliverRebased(sample, data, length, chunkFlags);
}

HRESULT CVideoStream::DeliverRebased(const SAMPLE_INFO& sample, const BYTE* data, UINT length, UINT chunkFlags) {
  if (split_ && (chunkFlags & DMUX_CHUNK_RANDOM_ACCESS) && sample.bTimeValid && sample.rtStart < cutTime_) {
    // The request is emptied before the call, which makes it run once even if it fails.
    const SplitAtKey split = std::exchange(split_, nullptr);
    if (const HRESULT hr = split(sample.rtStart); FAILED(hr)) return KeepFailure(hr);
  }
  SAMPLE_INFO copy = sample;
  if (copy.bTimeValid) {
    currentTime_ = copy.rtStart;
    // With a cut at 2 and decode order 0, 3, 1, 2, picture 3 is held, picture 1 causes 3 and then
    // 1 to be written, and picture 2 is held in turn. Units without a valid time skip this test
    // and are written directly.
    if (copy.rtStart >= cutTime_) {
      if (keepsReferences_) held_.push_back({copy, std::vector<BYTE>(data, data + length), chunkFlags});
      return S_OK;
    }
    for (HeldPicture& picture : std::exchange(held_, {})) {
      const HRESULT hr =
          Write(picture.sample, picture.data.data(), static_cast<UINT>(picture.data.size()), picture.chunkFlags);
      if (FAILED(hr)) return hr;
    }
  }
  return Write(copy, data, length, chunkFlags);
}

// Changes the record it is given, so callers pass a copy or a held picture they own.
HRESULT CVideoStream::Write(SAMPLE_INFO& sample, const BYTE* data, UINT length, UINT chunkFlags) {
  if (sample.bTimeValid) {
    sample.rtStart -= timeOffset_;
    sample.rtStop -= timeOffset_;
  } else {
    sample.rtStart = 0;
    sample.rtStop = 0;
  }
  MarkShownRange(sample);
  return KeepFailure(multiplexer_->SetVideoEsBuffer(&sample, data, length, chunkFlags));
}
