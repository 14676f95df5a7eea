/*
 * Answers a frame request by presentation time: the frame number becomes a target time, and a
 * small cache of decoded pictures is searched for the one to show. Select looks in cache_, calls
 * Refill on a miss and looks again; Refill either decodes on from the newest cached picture or
 * seeks. Pictures dropped from cache_ go to free_, where TakeSlot finds frames to reuse. New
 * pictures are added at the back of cache_, and the forward route relies on that order.
 */
#include "RovaReader/matroska/CMFMKVTimeDemuxer.h"

#include <algorithm>
#include <cstring>

#include "RovaReader/contract/DemuxerCreation.h"
#include "RovaReader/delivery/PictureDelivery.h"
#include "RovaReader/delivery/PictureTimeStamp.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "platform/com/Boundary.h"

namespace {

constexpr INT64 kTicksPerSecond = 27'000'000;
constexpr INT64 kForwardWindow = 3 * kTicksPerSecond;
// Matroska keeps block times in ticks of its timestamp scale, 1 ms unless
// the file says otherwise, so a picture's stored time may lie half a tick
// from its frame's own.
constexpr INT64 kMatroskaTick = kTicksPerSecond / 1000;

// Returns false when the frame carries no time. Refill and DecodeForward count that as a failed
// decode, because a picture without a time cannot be matched to a target.
[[nodiscard]] bool PictureTime(IRovaVideoFrame* frame, INT64* time) {
  platform::ComPtr<IRovaUserData> userData;
  UINT64 value = 0;
  if (FAILED(frame->GetUserData(userData.ReleaseAndGetAddressOf())) || !userData ||
      FAILED(userData->GetValue(ROVA_USERDATA_PRESENTATION_TIME, &value)))
    return false;
  *time = static_cast<INT64>(value);
  return true;
}

}  // namespace

// Copies one to three planes. The row count comes from the source alone, so the destination must
// have a plane pointer for each source plane and room for as many rows.
HRESULT CopyCachedPicture(IRovaVideoFrame* source, platform::codecsdk::McFrameDescriptor& destination) {
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(source);
  if (!memory) return E_FAIL;
  const INT planes = memory->GetPlaneCount();
  if (planes < 1 || planes > 3) return E_FAIL;
  for (INT plane = 0; plane < planes; ++plane) {
    BYTE* from = nullptr;
    INT pitch = 0;
    INT rows = 0;
    BYTE* to = destination.plane[plane];
    const INT toPitch = destination.stride[plane];
    if (!to || FAILED(memory->GetPlanePointer(plane, &from)) ||
        FAILED(memory->GetPlaneLayout(plane, nullptr, &pitch, &rows)))
      return E_FAIL;
    // Equal pitches allow one copy of the whole plane, row padding included.
    if (pitch == toPitch) {
      std::memcpy(to, from, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(rows));
      continue;
    }
    // Both pitches hold a whole row; the shorter one is all a row needs.
    const auto rowBytes = static_cast<std::size_t>(std::min(pitch, toPitch));
    for (INT row = 0; row < rows; ++row) std::memcpy(to + row * toPitch, from + row * pitch, rowBytes);
  }
  return S_OK;
}

HRESULT CMFMKVTimeDemuxer::CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger) {
  return CreateLoggedDemuxer<CMFMKVTimeDemuxer>(out, logger, L"CMFMKVTimeDemuxer");
}

// Keeps the frames for reuse by TakeSlot. The empty cache_ is what makes the next Refill seek.
void CMFMKVTimeDemuxer::ForgetVideoPosition() {
  for (CachedVideoFrame& cached : cache_) free_.push_back(std::move(cached));
  cache_.clear();
}

// Drops from the front, so the picture decoded last survives; an empty cache stays empty.
void CMFMKVTimeDemuxer::KeepNewestOnly() {
  while (cache_.size() > 1) {
    free_.push_back(std::move(cache_.front()));
    cache_.pop_front();
  }
}

HRESULT CMFMKVTimeDemuxer::GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT) noexcept try {
  if (!videoDecoder_ || !destination) return E_FAIL;
  INT total = 0;
  if (FAILED(GetTotalFrames(&total)) || frame < 0 || frame >= total) return E_FAIL;
  platform::ComPtr<IRovaVideoInfo> info;
  if (FAILED(videoDecoder_->GetVideoInfo(info.ReleaseAndGetAddressOf()))) return E_FAIL;
  if (fourCC == 0) fourCC = info->GetFourCC();
  const INT kind = destination->GetMemoryKind();
  if (kind != RovaVideoMemoryKind_System && kind != RovaVideoMemoryKind_D3D11Texture) return E_NOTIMPL;

  const UINT64 rate = info->GetFrameRate();
  const auto numerator = static_cast<INT64>(RovaPairFirst(rate));
  const auto denominator = static_cast<INT64>(RovaPairSecond(rate));
  // The tolerance is one percent of a frame but at least 1 ms. At 25/1 the percentage is
  // 27,000,000 / 25 / 100 = 10,800 ticks, so the floor of 27,000 applies; the percentage is larger
  // only below 10 frames a second.
  const INT64 onePercent = denominator * kTicksPerSecond / numerator / 100;
  const Target target{ShownTime(frame, rate), std::max(onePercent, kMatroskaTick), rate, fourCC};
  INT64 reported = -1;
  // The callback can hand back only zero or one, so Select's own result is kept here to tell "no
  // picture" (S_FALSE) from a failure. It starts as E_FAIL so that a callback that never ran is
  // not taken for "no picture".
  HRESULT selected = E_FAIL;
  HRESULT hr = DeliverPicture(info.Get(), fourCC, destination, [&](platform::codecsdk::McFrameDescriptor& planes) {
    selected = Select(target, planes, &reported);
    return selected == S_OK ? 0u : 1u;
  });
  if (selected == S_FALSE) {
    // Nothing decoded near the target: black, which counts as the end only
    // close to it.
    log_.Warn(L"Could not find a picture with the closest time stamp. (%I64d). fill black", target.time);
    const HRESULT filled = filler_->FillFrame(destination, nullptr);
    if (FAILED(filled)) return filled;
    INT64 end = 0;
    // Black passes as S_FALSE only from one second before the end onwards. Earlier, or with the
    // duration unknown, the call fails although the frame has been filled.
    if (!EndTime(&end) || target.time < end - kTicksPerSecond) return E_FAIL;
    log_.Warn(L"EOS detected or almost EOS. fill black");
    reported = target.time;
    hr = S_FALSE;
  } else if (FAILED(hr)) {
    return FAILED(selected) ? selected : hr;
  }
  // A picture that cannot carry its time would pass for the one before.
  const HRESULT stamped = StampPictureTime(destination, reported);
  return FAILED(stamped) ? stamped : hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Takes the first picture within the tolerance. Failing that, it takes the latest one before the
// target, but only if another at or after the target is cached, which shows where the earlier one
// stops. With a tolerance of 27,000 and pictures at 1,080,000 and 2,160,000, a target of 1,500,000
// gets the first. Without the later picture the result is null and Select decodes further.
const CMFMKVTimeDemuxer::CachedVideoFrame* CMFMKVTimeDemuxer::ExactPick(const Target& target) const {
  for (const CachedVideoFrame& cached : cache_) {
    if (std::abs(cached.time - target.time) <= target.tolerance) return &cached;
  }
  const CachedVideoFrame* before = nullptr;
  bool after = false;
  for (const CachedVideoFrame& cached : cache_) {
    if (cached.time < target.time && (!before || cached.time > before->time)) before = &cached;
    if (cached.time >= target.time) after = true;
  }
  return after ? before : nullptr;
}

// Does without the proof ExactPick asks for: the latest picture before the target, else the
// earliest at or after it. Null means the cache is empty.
const CMFMKVTimeDemuxer::CachedVideoFrame* CMFMKVTimeDemuxer::LoosePick(const Target& target) const {
  const CachedVideoFrame* before = nullptr;
  const CachedVideoFrame* after = nullptr;
  for (const CachedVideoFrame& cached : cache_) {
    if (cached.time < target.time) {
      if (!before || cached.time > before->time) before = &cached;
    } else if (!after || cached.time < after->time) {
      after = &cached;
    }
  }
  return before ? before : after;
}

HRESULT CMFMKVTimeDemuxer::Select(const Target& target, platform::codecsdk::McFrameDescriptor& destination,
                                  INT64* reported) {
  // A cached picture in another FourCC cannot be copied to this destination. Dropping the cache
  // also means the request will seek.
  if (std::any_of(cache_.begin(), cache_.end(), [&](const auto& cached) { return cached.fourCC != target.fourCC; }))
    ForgetVideoPosition();
  const CachedVideoFrame* pick = ExactPick(target);
  if (!pick) {
    (void)Refill(target);
    // The picture the refill decoded for the target is the target's own,
    // even when it lies a little after it.
    pick = ExactPick(target);
    // Refill's result is ignored because a failed one can leave an earlier picture in the cache,
    // for example when the stream ends before the target, and that picture can still be shown.
    if (!pick) pick = LoosePick(target);
  }
  if (!pick) return S_FALSE;
  const HRESULT hr = CopyCachedPicture(pick->frame.Get(), destination);
  if (SUCCEEDED(hr)) *reported = pick->time;
  return hr;
}

HRESULT CMFMKVTimeDemuxer::Refill(const Target& target) {
  const auto numerator = static_cast<INT64>(RovaPairFirst(target.rate));
  const auto denominator = static_cast<INT64>(RovaPairSecond(target.rate));
  const auto perSecond = static_cast<INT>((numerator + denominator - 1) / denominator);
  // Going forward needs a target after the newest picture and less than 81,000,000 ticks past it;
  // a target behind it, or an empty cache, leads to the seek below.
  if (!cache_.empty() && target.time > cache_.back().time && target.time < cache_.back().time + kForwardWindow) {
    KeepNewestOnly();
    // Three seconds of frames, rounded to nearest. At 30000/1001 this is 90500 / 1001 = 90, and
    // with perSecond at 30 the limit is 120 decodes.
    const auto threeSeconds = static_cast<INT>((numerator * 3 + denominator / 2) / denominator);
    return DecodeForward(target, perSecond + threeSeconds);
  }
  // The cache must be empty before the seek, or its newest picture would no longer be the one the
  // decoder continues from.
  ForgetVideoPosition();
  const INT64 position = Scale(target.time, 10, 27);
  HRESULT hr = SeekVideo(position);
  if (FAILED(hr)) {
    log_.Warn(L"Video reader set current position failed. error : %08x, pos %I64d", static_cast<UINT>(hr), position);
    return E_FAIL;
  }
  CachedVideoFrame slot;
  if (FAILED(hr = TakeSlot(target.fourCC, &slot))) return hr;
  {
    const CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetTargetVideoFrame()");
    hr = videoDecoder_->GetTargetVideoFrame(target.time, perSecond * 10, target.fourCC, slot.frame.Get());
  }
  if (hr == S_OK && !PictureTime(slot.frame.Get(), &slot.time)) hr = E_FAIL;
  // S_FALSE counts as a failure too, since only S_OK means the slot holds a picture. The slot goes
  // back to free_ so that its frame is not lost.
  if (hr != S_OK) {
    free_.push_back(std::move(slot));
    return FAILED(hr) ? hr : E_FAIL;
  }
  const bool early = slot.time + target.tolerance < target.time;
  cache_.push_back(std::move(slot));
  if (early) KeepNewestOnly();
  // A picture too early for the target gives E_FAIL but stays cached, where LoosePick can find it.
  const bool reached = std::any_of(cache_.begin(), cache_.end(),
                                   [&](const auto& cached) { return cached.time >= target.time - target.tolerance; });
  return reached ? S_OK : E_FAIL;
}

// Decodes until a picture is no longer early. Each early picture pushes out the one before it, so
// success normally leaves two: the last early picture and the first that is not, the pair
// ExactPick needs. Using up the limit also returns S_OK, with just the newest early picture
// cached.
HRESULT CMFMKVTimeDemuxer::DecodeForward(const Target& target, INT limit) {
  if (limit < 1) return E_FAIL;
  for (INT decoded = 0; decoded < limit; ++decoded) {
    CachedVideoFrame slot;
    HRESULT hr = TakeSlot(target.fourCC, &slot);
    if (FAILED(hr)) return hr;
    {
      const CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetNextVideoFrame()");
      hr = videoDecoder_->GetNextVideoFrame(target.fourCC, slot.frame.Get());
    }
    if (SUCCEEDED(hr) && !PictureTime(slot.frame.Get(), &slot.time)) hr = E_FAIL;
    if (FAILED(hr)) {
      free_.push_back(std::move(slot));
      return hr;
    }
    // A picture up to one tolerance before the target is not early, matching the range ExactPick
    // accepts.
    const bool early = slot.time + target.tolerance < target.time;
    cache_.push_back(std::move(slot));
    if (!early) return S_OK;
    KeepNewestOnly();
  }
  return S_OK;
}

// Hands over a frame in the stream's format with the wanted FourCC, reused from free_ when one is
// there and newly created otherwise. A reused slot still has its old time, so the caller must set
// it after decoding.
HRESULT CMFMKVTimeDemuxer::TakeSlot(UINT fourCC, CachedVideoFrame* slot) {
  platform::ComPtr<IRovaVideoInfo> stream;
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = videoDecoder_->GetVideoInfo(stream.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = stream->Clone(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // A FourCC outside the table is kept all the same: it is the one asked for.
  (void)format->SetFourCC(fourCC);
  if (!free_.empty()) {
    *slot = std::move(free_.front());
    free_.pop_front();
    // A reused frame may have been made for another FourCC, so its format is set again.
    const auto resizable = platform::QueryAs<IRovaVideoFrame2>(slot->frame.Get());
    hr = resizable ? resizable->ChangeFormat(format.Get()) : E_FAIL;
  } else {
    hr = CreateRovaSystemMemoryVideoFrame(slot->frame.ReleaseAndGetAddressOf(), format.Get(), log_.Get());
  }
  slot->fourCC = fourCC;
  return hr;
}
