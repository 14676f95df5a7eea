/*
 * Reads a section's pictures by one of two paths that Prepare chooses between. Without a
 * converter, Read fetches one source frame, may reduce it to a single field, and queues it. With
 * one, Read pushes the frame into the converter, whose callback copies finished pictures into
 * converted_, and QueueConverted then moves them to the frame queue up to the section's limit.
 * Flush has to follow the last Read so that pictures the converter still holds are queued too.
 * Entries used for the copies are recycled through convertedPool_.
 */
#include "JovExEncode/encoderun/CSectionVideo.h"

#include <cstring>

namespace {

// The scaler's methods that keep one field and fill the other's lines.
constexpr INT kKeepTopField = 1;
constexpr INT kKeepBottomField = 2;

}  // namespace

// Resets all that belongs to the previous section. The picture limit goes back to 0, so for a
// converting section LimitConvertedPictures must be called after this and before the first Read;
// otherwise every converted picture is dropped.
HRESULT CSectionVideo::Prepare(IRovaFileReader* source, IRovaVideoInfo* format) {
  source_ = platform::ComPtr<IRovaFileReader>(source);
  converter_ = nullptr;
  converted_.clear();
  convertedPool_.clear();
  convertedLimit_ = 0;
  convertedQueued_ = 0;
  // Dropping the field frame makes MakeFieldFrame build a new one in this section's format.
  fieldFrame_ = nullptr;
  HRESULT hr = CreateRovaSystemMemoryVideoFrame(sourceFrame_.ReleaseAndGetAddressOf(), format, run_.mediaLogger);
  if (FAILED(hr)) return hr;

  IRovaVideoInfo* destination = run_.destination.video.Get();
  sourceRate_ = format->GetFrameRate();
  const UINT64 destinationRate = destination->GetFrameRate();
  run_.log.Info(L"src frame rate : (%d, %d), field order : %d", RovaPairFirst(sourceRate_), RovaPairSecond(sourceRate_),
                format->GetFieldOrder());
  run_.log.Info(L"dst frame rate : (%d, %d), field order : %d", RovaPairFirst(destinationRate),
                RovaPairSecond(destinationRate), destination->GetFieldOrder());
  const bool fieldsDiffer =
      format->GetFieldOrder() != destination->GetFieldOrder() && !run_.destination.progressiveOnly;
  // The rates are compared as packed pairs, not as quotients: (25, 1) and (50, 2) count as
  // different and bring in the converter.
  if (sourceRate_ == destinationRate && !fieldsDiffer) return S_OK;
  run_.log.Info(L"use frame rate converter");
  hr = CreateRovaFrameRateConverter(converter_.ReleaseAndGetAddressOf(), format, destinationRate,
                                    destination->GetFieldOrder(), &CSectionVideo::OnConvertedFrame, this,
                                    run_.mediaLogger);
  if (FAILED(hr)) run_.log.Error(L"CreateRovaFrameRateConverter() error");
  return hr;
}

HRESULT CSectionVideo::Read(INT position, INT speed, INT* delivered) {
  *delivered = 0;
  // The converter path takes whole frames and ignores speed: position 1250 reads frame 12. One
  // read may deliver no picture, one or several, while the direct path delivers exactly one.
  if (converter_) return ReadFrameThroughConverter(position / 100, delivered);
  const HRESULT hr = ReadSourceFrame(position, speed);
  if (SUCCEEDED(hr)) *delivered = 1;
  return hr;
}

HRESULT CSectionVideo::Flush(INT* delivered) {
  *delivered = 0;
  if (!converter_) return S_OK;
  if (const HRESULT hr = converter_->Flush(); FAILED(hr)) return hr;
  // Pictures handed over during the converter's Flush are waiting in converted_ and count against
  // the same limit as the others.
  return QueueConverted(delivered);
}

HRESULT CSectionVideo::ReadSourceFrame(INT position, INT speed) {
  platform::ComPtr<IRovaVideoInfo> format;
  (void)sourceFrame_->GetVideoInfo(format.ReleaseAndGetAddressOf());  // the frame's own record, always there
  HRESULT hr = source_->GetVideoBuffer(position / 100, format->GetFourCC(), sourceFrame_.Get(), 0);
  if (FAILED(hr)) {
    run_.log.Error(L"GetVideoBuffer() failed");
    return hr;
  }
  IRovaVideoFrame* queued = sourceFrame_.Get();
  // Only S_OK selects the field frame. A frame that isn't interlaced returns 1, and that or a
  // failure queues the whole frame instead.
  if (speed < 100 && MakeFieldFrame(position, sourceFrame_.Get()) == S_OK) queued = fieldFrame_.Get();
  // The index is the whole source frame's, so at half speed positions 1200 and 1250 both carry
  // index 12.
  return queue_.QueueFrame(queued, position / 100, run_.stop);
}

HRESULT CSectionVideo::MakeFieldFrame(INT position, IRovaVideoFrame* frame) {
  platform::ComPtr<IRovaVideoInfo> format;
  if (const HRESULT hr = frame->GetVideoInfo(format.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
  const INT fieldOrder = format->GetFieldOrder();
  // 1 is a success code other than S_OK, which tells the caller that there are no fields to
  // separate.
  if (fieldOrder != 0 && fieldOrder != 1) return 1;
  const bool firstHalf = position % 100 < 50;
  // The earlier field in the first half of the frame's time, the later one after.
  const bool top = (fieldOrder == 0) == firstHalf;
  if (!fieldFrame_) {
    HRESULT hr = CreateRovaSystemMemoryVideoFrame(fieldFrame_.ReleaseAndGetAddressOf(), format.Get(), run_.mediaLogger);
    if (SUCCEEDED(hr)) hr = CreateRovaStretch(fieldScaler_.ReleaseAndGetAddressOf(), run_.mediaLogger);
    if (FAILED(hr)) {
      // Cleared so that the next call tries both creations again; a field frame left without its
      // scaler would pass the check above and lead to a call through a null pointer.
      fieldFrame_ = nullptr;
      return hr;
    }
  }
  return fieldScaler_->DeinterlaceFrame(frame, fieldFrame_.Get(), top ? kKeepTopField : kKeepBottomField);
}

HRESULT CSectionVideo::ReadFrameThroughConverter(INT index, INT* delivered) {
  platform::ComPtr<IRovaVideoInfo> format;
  (void)sourceFrame_->GetVideoInfo(format.ReleaseAndGetAddressOf());  // the frame's own record, always there
  HRESULT hr = source_->GetVideoBuffer(index, format->GetFourCC(), sourceFrame_.Get(), 0);
  if (FAILED(hr)) {
    run_.log.Error(L"pFileReader->GetVideoBuffer() error - %d frame", index);
    return hr;
  }
  // The converter delivers every output the picture completes before it returns.
  hr = converter_->PushFrame(sourceFrame_.Get(), static_cast<UINT64>(index));
  if (FAILED(hr)) return hr;
  return QueueConverted(delivered);
}

HRESULT CSectionVideo::QueueConverted(INT* delivered) {
  while (!converted_.empty()) {
    const std::shared_ptr<FRC_FRAME_INFO> entry = converted_.front();
    converted_.pop_front();
    // Pictures past the limit go straight back to the pool and aren't counted: with a limit of 100
    // and 102 pictures made, the last two are dropped.
    if (convertedQueued_ >= convertedLimit_) {
      convertedPool_.push_back(entry);
      continue;
    }
    const HRESULT hr = queue_.QueueFrame(entry->frame.Get(), static_cast<INT>(entry->index), run_.stop);
    // The entry can be reused at once, since QueueFrame has swapped its pixels out for a spare
    // buffer; it is returned before the check so that a failure doesn't lose it.
    convertedPool_.push_back(entry);
    if (FAILED(hr)) return hr;
    ++convertedQueued_;
    ++*delivered;
  }
  return S_OK;
}

// Only stores a copy; queueing waits until the push or flush has returned, so the possibly long
// wait for a free frame doesn't happen inside the converter's callback.
HRESULT CSectionVideo::OnConvertedFrame(UINT64, IRovaVideoFrame* picture, UINT64 value, void* context) {
  auto& self = *static_cast<CSectionVideo*>(context);
  std::shared_ptr<FRC_FRAME_INFO> entry;
  // A new entry is made only when none is idle, so the pool grows to the largest number of
  // pictures that wait at one time.
  if (!self.convertedPool_.empty()) {
    entry = self.convertedPool_.front();
    self.convertedPool_.pop_front();
  } else {
    entry = std::make_shared<FRC_FRAME_INFO>();
    platform::ComPtr<IRovaVideoInfo> format;
    HRESULT hr = picture->GetVideoInfo(format.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr))
      hr = CreateRovaSystemMemoryVideoFrame(entry->frame.ReleaseAndGetAddressOf(), format.Get(), self.run_.mediaLogger);
    if (FAILED(hr)) return hr;
  }
  // The converter's picture is overwritten by its next output: the pixels
  // are copied, with the picture's format.
  const auto from = platform::QueryAs<IRovaSystemMemoryVideoFrame>(picture);
  const auto to = platform::QueryAs<IRovaSystemMemoryVideoFrame>(entry->frame.Get());
  if (!from || !to) return E_FAIL;
  const auto reshaped = platform::QueryAs<IRovaVideoFrame2>(entry->frame.Get());
  platform::ComPtr<IRovaVideoInfo> format;
  if (!reshaped || FAILED(picture->GetVideoInfo(format.ReleaseAndGetAddressOf())) ||
      FAILED(reshaped->ChangeFormat(format.Get())))
    return E_FAIL;
  const INT bytes = from->GetBufferSize();
  // The size is checked because a recycled entry's buffer may have come from the frame queue's
  // pool through an earlier swap, and a shorter one would be overrun by the copy.
  if (!from->GetBufferPointer() || !to->GetBufferPointer() || to->GetBufferSize() < bytes) return E_FAIL;
  std::memcpy(to->GetBufferPointer(), from->GetBufferPointer(), static_cast<size_t>(bytes));
  entry->index = value;
  self.converted_.push_back(entry);
  return S_OK;
}
