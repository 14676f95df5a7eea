/*
 * Turns frame numbers and times into stream time stamps and serves the matching pictures from a
 * cache of decoded ones. GetVideoFrame and GetVideoFrameByTime both end in GetCachedPicture, which
 * looks in the cache, lets DecodeTowards fill it on a miss and looks again. DecodeTowards relies
 * on the decoder standing just after the newest cached picture, so whatever moves the decoder
 * otherwise has to empty the cache. Key picture requests bypass the cache and decode straight into
 * the caller's frame. Requests that find no picture may be answered with black near the end of the
 * stream.
 */
#include "RovaReader/mpeg2/CMCLLMpeg2TimeDemuxer.h"

#include <algorithm>
#include <cmath>

#include "RovaReader/contract/DemuxerCreation.h"
#include "RovaReader/delivery/BlackNearTheEnd.h"
#include "RovaReader/delivery/PictureTimeStamp.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "platform/com/Boundary.h"

namespace {

constexpr INT64 kTicksPerSecond = 27'000'000;
// A target this far after the newest cached picture is decoded toward
// rather than sought.
constexpr INT64 kForwardWindow = 3 * kTicksPerSecond;
// A key picture request that fails with fewer frames than this left is answered with black: with
// 250 frames, that is stream index 236 onward.
constexpr INT kEndOfStreamFrames = 15;

}  // namespace

HRESULT CMCLLMpeg2TimeDemuxer::CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger) {
  return CreateLoggedDemuxer<CMCLLMpeg2TimeDemuxer>(out, logger, L"CMCLLMpeg2TimeDemuxer");
}

// Decoder and cache are reset together, since cached pictures left behind would make DecodeTowards
// read on from a position the decoder no longer has.
void CMCLLMpeg2TimeDemuxer::OnActivate() {
  if (videoDecoder_) videoDecoder_->Close();
  pictures_.Clear();
}

// A hundredth of a frame period in ticks: 10800 at 25 frames per second, 9009 at 30000/1001.
INT64 CMCLLMpeg2TimeDemuxer::Tolerance() const { return INT64{Denominator()} * kTicksPerSecond / Numerator() / 100; }

HRESULT CMCLLMpeg2TimeDemuxer::GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination,
                                             UINT /*flags*/) noexcept {
  return platform::GuardResult([&] {
    if (!destination) return E_POINTER;
    if (!videoDecoder_) return E_FAIL;
    INT total = 0;
    const HRESULT hr = GetTotalFrames(&total);
    if (FAILED(hr)) return hr;
    const INT j = ToStreamFrameIndex(frame);
    if (frame < 0 || j >= total) return E_FAIL;
    INT64 delivered = -1;
    return GetCachedPicture(ShownPictureTime(TimeOfStreamIndex(j)), ResolveFourCC(fourCC), destination, &delivered);
  });
}

HRESULT CMCLLMpeg2TimeDemuxer::GetVideoFrameByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination,
                                                   UINT /*flags*/, INT64* deliveredTime) noexcept {
  return platform::GuardResult([&] {
    if (!destination || !deliveredTime) return E_POINTER;
    if (!videoDecoder_) return E_FAIL;
    INT64 duration = 0;
    if (FAILED(GetVideoDuration(&duration)) || time >= duration) return E_FAIL;
    INT64 delivered = -1;
    const HRESULT hr =
        GetCachedPicture(ShownPictureTime(videoStart_ + time), ResolveFourCC(fourCC), destination, &delivered);
    // Cached times are stream time stamps counted from videoStart_, while the caller's times start
    // at zero.
    if (SUCCEEDED(hr)) *deliveredTime = delivered - videoStart_;
    return hr;
  });
}

HRESULT CMCLLMpeg2TimeDemuxer::GetCachedPicture(INT64 target, UINT fourCC, IRovaVideoFrame* destination,
                                                INT64* delivered) {
  // Checked before the cache or decoder is touched, so a refused destination changes no state.
  const INT kind = destination->GetMemoryKind();
  if (kind != RovaVideoMemoryKind_System && kind != RovaVideoMemoryKind_D3D11Texture) return E_NOTIMPL;
  // The lookups below take no format, so the cache has to be narrowed to the requested one first.
  pictures_.KeepOnly(fourCC);
  DecodedPictureCache::Entry found = pictures_.FindCachedPicture(target, Tolerance(), false);
  if (!found) {
    // The search after the decoding answers.
    (void)DecodeTowards(target, fourCC);
    found = pictures_.FindCachedPicture(target, Tolerance(), true);
  }
  if (!found) return BlackAtTheEnd(target, fourCC, destination, delivered);
  // The picture shown at target lies before a pause met only now.
  if (MeetsPause(target, found->time))
    return GetCachedPicture(ShownPictureTime(target), fourCC, destination, delivered);
  const HRESULT hr = DeliverCachedPicture(*found, destination);
  if (FAILED(hr)) return hr;
  *delivered = found->time;
  // The frame carries the time of the picture found, which can differ from the target.
  return StampPictureTime(destination, found->time);
}

HRESULT CMCLLMpeg2TimeDemuxer::BlackAtTheEnd(INT64 target, UINT fourCC, IRovaVideoFrame* destination,
                                             INT64* delivered) {
  log_.Warn(L"Could not find a picture with the closest time stamp. (%I64d). fill black", target);
  const HRESULT hr = FillBlackFrame(fourCC, destination);
  if (FAILED(hr)) return hr;
  INT total = 0;
  GetTotalFrames(&total);
  // The nominal end as a stream time stamp: 250 frames at 25 per second give 270,000,000 ticks
  // past videoStart_. Widening total first matters, as the product exceeds 32 bits long before the
  // division.
  const INT64 end = INT64{total} * Denominator() * kTicksPerSecond / Numerator() + videoStart_;
  return AnswerBlackNearTheEnd(target, end, destination, delivered, log_);
}

HRESULT CMCLLMpeg2TimeDemuxer::DecodeTowards(INT64 target, UINT fourCC) {
  if (!pictures_.Empty()) {
    const INT64 last = pictures_.Newest().time;
    // Only a target strictly after the newest picture and less than three seconds ahead is read
    // toward; an equal or earlier one needs a seek, because the decoder only moves forward.
    if (last != -1 && last < target && target < last + kForwardWindow) {
      // The newest picture stays, as it may still be the one on screen at target when the next
      // picture comes later.
      pictures_.KeepNewestOnly();
      const INT perSecond = (Numerator() + Denominator() - 1) / Denominator();
      // One second of frames, rounded up, plus the three-second window: 30 + 90 = 120 at
      // 30000/1001.
      const INT limit = perSecond + static_cast<INT>(3.0 * Numerator() / Denominator() + 0.5);
      return pictures_.DecodeAheadIntoCache(videoDecoder_.Get(), fourCC, target, Tolerance(), limit, log_);
    }
  }
  pictures_.Clear();
  const HRESULT hr = SeekAndCacheTarget(target, fourCC);
  if (FAILED(hr)) return hr;
  // A failure here leaves the decoded picture in the cache, where the second lookup in
  // GetCachedPicture can still use it.
  return pictures_.Reaches(target, Tolerance()) ? S_OK : E_FAIL;
}

HRESULT CMCLLMpeg2TimeDemuxer::SeekAndCacheTarget(INT64 target, UINT fourCC) {
  videoDecoder_->Flush();
  INT64 reference = -1;
  if (FAILED(SeekVideoParser(target, &reference, L"mp2DemuxSeekTime(VIDEO)"))) {
    log_.Warn(L"mp2DemuxSeekTime(VIDEO) failed. target PTS : %I64d", target);
    return E_FAIL;
  }
  if (reference < 0) {
    log_.Warn(L"mp2DemuxSeekTime(VIDEO) failed(ref_time : %I64d). target PTS : %I64d", reference, target);
    return E_FAIL;
  }
  const INT num = Numerator();
  const INT den = Denominator();
  const INT perSecond = (num + den - 1) / den;
  const auto behind = static_cast<double>(std::max<INT64>(target - reference, 0));
  // The frames from the seek's reference to the target plus a second of slack: at 25 per second
  // and a reference half a second back, 25 + 13 = 38. A reference after the target counts as no
  // distance.
  const INT budget = perSecond + static_cast<INT>(behind / kTicksPerSecond * num / den + 0.5);
  if (3 * perSecond < budget) log_.Warn(L"search frame counts are too many : %d", budget);
  DecodedPictureCache::Entry entry;
  // The decoder writes into a frame of the cache, so one must be obtained before decoding.
  HRESULT hr = pictures_.TakeCacheFrame(videoDecoder_.Get(), fourCC, &entry);
  if (FAILED(hr)) return hr;
  {
    CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetTargetVideoFrame()");
    hr = videoDecoder_->GetTargetVideoFrame(target, budget, fourCC, entry->frame.Get());
  }
  hr = pictures_.Keep(entry, hr);
  if (FAILED(hr)) return hr;
  if (entry->time + Tolerance() < target) pictures_.KeepNewestOnly();
  return S_OK;
}

HRESULT CMCLLMpeg2TimeDemuxer::GetVideoKeyFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT /*flags*/,
                                                INT* deliveredFrame, INT64* deliveredTime) noexcept {
  return platform::GuardResult([&] {
    if (!destination || !deliveredFrame || !deliveredTime) return E_POINTER;
    if (!videoDecoder_) return E_FAIL;
    INT total = 0;
    HRESULT hr = GetTotalFrames(&total);
    if (FAILED(hr)) return hr;
    const INT j = ToStreamFrameIndex(frame);
    if (frame < 0 || j >= total) return E_FAIL;
    fourCC = ResolveFourCC(fourCC);
    const INT64 target = TimeOfStreamIndex(j);
    videoDecoder_->Flush();
    INT64 reference = -1;
    hr = SeekVideoParser(target, &reference, L"mp2DemuxSeekTime(VIDEO)");
    if (FAILED(hr)) {
      log_.Warn(L"mp2DemuxSeekTime(VIDEO) failed. target PTS : %I64d", target);
    } else if (reference < 0) {
      log_.Warn(L"mp2DemuxSeekTime(VIDEO) failed(ref_time : %I64d). target PTS : %I64d", reference, target);
      hr = E_FAIL;
    }
    if (SUCCEEDED(hr)) {
      // The key picture decoding starts from, not a leading picture of an
      // open group that cannot be decoded from there.
      CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetTargetVideoFrame()");
      hr = videoDecoder_->GetTargetVideoFrame(reference, Numerator() / Denominator() + 1, fourCC, destination);
    }
    // The seek moved the decoder away from the newest cached picture, so the cache goes whether or
    // not decoding succeeded.
    pictures_.Clear();
    if (hr == S_OK) {
      INT64 p = -1;
      hr = PictureTimeOf(destination, &p);
      if (FAILED(hr)) return hr;
      // Rounded rather than truncated, because time stamps may fall slightly short: at 24000/1001,
      // 1,125,900 ticks is frame 0.9998 and must count as 1.
      const auto delivered = static_cast<INT>(
          std::llround(static_cast<double>(p - videoStart_) * Numerator() / Denominator() / kTicksPerSecond));
      *deliveredFrame = ToPresentedFrameIndex(delivered);
      *deliveredTime = p - videoStart_;
      return S_OK;
    }
    // A success code other than S_OK also means no picture here, so it is turned into E_FAIL.
    if (total - j >= kEndOfStreamFrames && hr != ROVA_E_END_OF_STREAM) return FAILED(hr) ? hr : E_FAIL;
    log_.Info(L"The reader reached the end of stream, so the picture could not be decoded. : %d(%d)", j, frame);
    hr = FillBlackFrame(fourCC, destination);
    if (FAILED(hr)) return hr;
    *deliveredFrame = ToPresentedFrameIndex(j);
    *deliveredTime = INT64{*deliveredFrame} * Denominator() * kTicksPerSecond / Numerator();
    // S_FALSE lets the caller tell black from a decoded picture; index and time are then the
    // nominal ones of the request.
    return S_FALSE;
  });
}
