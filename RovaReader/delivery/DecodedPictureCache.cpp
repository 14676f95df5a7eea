/*
 * Decodes pictures ahead of a requested time into system-memory frames and answers later requests
 * from them. A frame is taken from the spare list or created, filled by the decoder, stamped with
 * its time and appended to the cache. Dropped pictures go back to the spares, so their memory is
 * reused. A found picture is copied row by row into the caller's frame.
 */
#include "RovaReader/delivery/DecodedPictureCache.h"

#include <algorithm>
#include <cstdlib>

#include "RovaReader/delivery/CachedPictureCopy.h"
#include "RovaReader/delivery/PictureDelivery.h"
#include "RovaReader/delivery/PictureTimeStamp.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"

void DecodedPictureCache::Clear() {
  spare_.insert(spare_.end(), cache_.begin(), cache_.end());
  cache_.clear();
}

// Newest means last decoded: Keep appends at the back, so the front is the oldest.
void DecodedPictureCache::KeepNewestOnly() {
  while (cache_.size() > 1) {
    spare_.push_back(cache_.front());
    cache_.pop_front();
  }
}

// One picture in another format empties the whole cache, matching pictures included.
void DecodedPictureCache::KeepOnly(UINT fourCC) {
  if (std::any_of(cache_.begin(), cache_.end(), [fourCC](const Entry& p) { return p->fourCC != fourCC; })) Clear();
}

bool DecodedPictureCache::Reaches(INT64 time, INT64 tolerance) const {
  return std::any_of(cache_.begin(), cache_.end(), [&](const Entry& p) { return p->time + tolerance >= time; });
}

// The first picture within the tolerance wins, not the nearest. With 900 and 1100 cached, target
// 1000 and tolerance 50, neither is near, but they enclose the target, so 900 is returned. With
// 1100 alone the result is null unless anyNeighbour is set.
DecodedPictureCache::Entry DecodedPictureCache::FindCachedPicture(INT64 target, INT64 tolerance,
                                                                  bool anyNeighbour) const {
  Entry before;
  Entry after;
  for (const Entry& picture : cache_) {
    // At the target itself even when the frame rate is so high that the
    // tolerance rounds to nothing.
    if (picture->time == target || std::llabs(picture->time - target) < tolerance) return picture;
    if (picture->time < target && (!before || picture->time > before->time)) before = picture;
    if (picture->time > target && (!after || picture->time < after->time)) after = picture;
  }
  if (before && after) return before;
  if (!anyNeighbour) return nullptr;
  return before ? before : after;
}

HRESULT DecodedPictureCache::TakeCacheFrame(IMCLLVideoDecoder* decoder, UINT fourCC, Entry* entry) {
  platform::ComPtr<IRovaVideoInfo> own;
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = decoder->GetVideoInfo(own.ReleaseAndGetAddressOf());
  // The FourCC is changed on a clone, so the decoder's own description keeps its value.
  if (SUCCEEDED(hr)) hr = own->Clone(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // A FourCC outside the table is kept all the same: it is the one asked for.
  (void)format->SetFourCC(fourCC);
  if (!spare_.empty()) {
    *entry = spare_.front();
    // Taken off the list before the format change, so a frame that refuses the new format is not
    // met again by the next call.
    spare_.pop_front();
    const auto reformat = platform::QueryAs<IRovaVideoFrame2>((*entry)->frame.Get());
    hr = reformat ? reformat->ChangeFormat(format.Get()) : E_FAIL;
  } else {
    *entry = std::make_shared<CACHED_VIDEO_FRAME>();
    hr = CreateRovaSystemMemoryVideoFrame((*entry)->frame.ReleaseAndGetAddressOf(), format.Get(), nullptr);
  }
  (*entry)->fourCC = fourCC;
  (*entry)->time = -1;
  return hr;
}

HRESULT DecodedPictureCache::Keep(const Entry& entry, HRESULT decoded) {
  HRESULT hr = decoded;
  // S_FALSE from the decoder counts as no picture: the frame returns to the spares and the caller
  // gets E_FAIL.
  if (hr != S_OK || FAILED(hr = PictureTimeOf(entry->frame.Get(), &entry->time))) {
    spare_.push_back(entry);
    return FAILED(hr) ? hr : E_FAIL;
  }
  cache_.push_back(entry);
  return hr;
}

// With target 1000 and tolerance 10, pictures at 900, 950 and 990 are decoded in turn. It stops at
// 990, with 950 still cached before it.
HRESULT DecodedPictureCache::DecodeAheadIntoCache(IMCLLVideoDecoder* decoder, UINT fourCC, INT64 target,
                                                  INT64 tolerance, INT limit, const CRovaLog& log) {
  if (limit < 1) return E_FAIL;
  for (INT round = 0; round < limit; ++round) {
    Entry entry;
    HRESULT hr = TakeCacheFrame(decoder, fourCC, &entry);
    if (FAILED(hr)) return hr;
    {
      CSlowCallLogger timer(log.Get(), L"m_pVideoDecoder->GetNextVideoFrame()");
      hr = decoder->GetNextVideoFrame(fourCC, entry->frame.Get());
    }
    hr = Keep(entry, hr);
    if (FAILED(hr)) return hr;
    if (entry->time + tolerance >= target) return S_OK;
    // Trimming only after a miss leaves the previous picture beside the one that reaches the
    // target, as FindCachedPicture needs a neighbour on each side.
    KeepNewestOnly();
  }
  // Running out of rounds is also S_OK, so success does not prove that the target was reached.
  return S_OK;
}

HRESULT DeliverCachedPicture(const DecodedPictureCache::CACHED_VIDEO_FRAME& picture, IRovaVideoFrame* destination) {
  platform::ComPtr<IRovaVideoInfo> format;
  const HRESULT hr = picture.frame->GetVideoInfo(format.ReleaseAndGetAddressOf());
  // A success without a format becomes E_FAIL, because the delivery below needs one.
  if (FAILED(hr) || !format) return FAILED(hr) ? hr : E_FAIL;
  return DeliverPicture(format.Get(), picture.fourCC, destination, [&](platform::codecsdk::McFrameDescriptor& planes) {
    return CopyCachedPictureRows(picture.frame.Get(), planes);
  });
}
