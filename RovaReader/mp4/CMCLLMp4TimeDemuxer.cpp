/*
 * Answers requests from decoded pictures held by time stamp. Serve searches the cache, on a miss
 * lets DecodeToward extend or refill it, searches again and falls back to DeliverBlack. Time
 * stamps passed between these methods include videoStart_, which GetVideoFrameByTime adds going in
 * and takes off coming out. Key pictures bypass the cache and are decoded into the caller's frame.
 * Cache and decoder position belong together, so code that moves the decoder elsewhere clears the
 * cache.
 */
#include "RovaReader/mp4/CMCLLMp4TimeDemuxer.h"

#include <algorithm>

#include "RovaReader/contract/DemuxerCreation.h"
#include "RovaReader/delivery/BlackNearTheEnd.h"
#include "RovaReader/delivery/DecoderPictureFormat.h"
#include "RovaReader/delivery/PictureTimeStamp.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "platform/com/Boundary.h"

namespace {

constexpr INT64 kTicksPerSecond = 27'000'000;
// A target this far after the newest cached picture is decoded toward
// rather than sought.
constexpr INT64 kForwardWindow = 3 * kTicksPerSecond;

}  // namespace

HRESULT CMCLLMp4TimeDemuxer::CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger) {
  return CreateLoggedDemuxer<CMCLLMp4TimeDemuxer>(out, logger, L"CMCLLMp4TimeDemuxer");
}

// Emptying the cache along with closing the decoder makes the next request seek, since
// DecodeToward goes forward only from a cached picture.
void CMCLLMp4TimeDemuxer::OnActivate() {
  if (videoDecoder_) videoDecoder_->Close();
  pictures_.Clear();
}

// One hundredth of a picture's duration: at 30000/1001 pictures per second a picture lasts 900,900
// ticks and the tolerance is 9,009.
INT64 CMCLLMp4TimeDemuxer::Tolerance() const { return INT64{Denominator()} * kTicksPerSecond / Numerator() / 100; }

HRESULT CMCLLMp4TimeDemuxer::GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination,
                                           UINT /*flags*/) noexcept {
  return platform::GuardResult([&] {
    if (!destination) return E_POINTER;
    INT j = 0;
    HRESULT hr = CheckFrame(frame, &j);
    if (FAILED(hr)) return hr;
    INT64 target = 0;
    hr = TimeToShow(j, &target);
    if (FAILED(hr)) return hr;
    INT64 delivered = -1;
    return Serve(target, ResolveFourCC(fourCC), destination, &delivered);
  });
}

HRESULT CMCLLMp4TimeDemuxer::GetVideoFrameByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination, UINT /*flags*/,
                                                 INT64* deliveredTime) noexcept {
  return platform::GuardResult([&] {
    if (!destination || !deliveredTime) return E_POINTER;
    INT64 duration = 0;
    if (FAILED(GetVideoDuration(&duration)) || time >= duration) return E_FAIL;
    INT64 delivered = -1;
    const HRESULT hr = Serve(time + videoStart_, ResolveFourCC(fourCC), destination, &delivered);
    if (SUCCEEDED(hr)) *deliveredTime = delivered - videoStart_;
    return hr;
  });
}

HRESULT CMCLLMp4TimeDemuxer::Serve(INT64 target, UINT fourCC, IRovaVideoFrame* destination, INT64* delivered) {
  pictures_.KeepOnly(fourCC);
  DecodedPictureCache::Entry found = pictures_.FindCachedPicture(target, Tolerance(), false);
  if (!found) {
    // The search after the decoding answers.
    (void)DecodeToward(target, fourCC);
    found = pictures_.FindCachedPicture(target, Tolerance(), true);
  }
  // The result of DecodeToward was dropped above, so a failed decode that leaves no usable picture
  // in the cache ends here as well.
  if (!found) return DeliverBlack(target, fourCC, destination, delivered);
  const HRESULT hr = DeliverCachedPicture(*found, destination);
  if (FAILED(hr)) return hr;
  *delivered = found->time;
  return StampPictureTime(destination, found->time);
}

HRESULT CMCLLMp4TimeDemuxer::DeliverBlack(INT64 target, UINT fourCC, IRovaVideoFrame* destination, INT64* delivered) {
  log_.Warn(L"Could not find a picture with the closest time stamp. (%I64d). fill black", target);
  const HRESULT hr = FillBlackPicture(videoDecoder_.Get(), filler_.Get(), fourCC, destination);
  if (FAILED(hr)) return hr;
  INT total = 0;
  GetTotalFrames(&total);
  // 300 pictures at 30/1 end 270,000,000 ticks, or ten seconds, after videoStart_.
  const INT64 end = INT64{total} * Denominator() * kTicksPerSecond / Numerator() + videoStart_;
  return AnswerBlackNearTheEnd(target, end, destination, delivered, log_);
}

HRESULT CMCLLMp4TimeDemuxer::DecodeToward(INT64 target, UINT fourCC) {
  if (!pictures_.Empty()) {
    const INT64 newest = pictures_.Newest().time;
    // Both bounds are strict: a target at the newest picture's time or before it, or a full three
    // seconds past it, is sought instead.
    if (newest < target && target < newest + kForwardWindow) {
      pictures_.KeepNewestOnly();
      const INT perSecond = (Numerator() + Denominator() - 1) / Denominator();
      // Three seconds of pictures plus one second of slack: at 30000/1001 that is 30 + 90 = 120.
      const INT limit = perSecond + static_cast<INT>(3.0 * Numerator() / Denominator() + 0.5);
      return pictures_.DecodeAheadIntoCache(videoDecoder_.Get(), fourCC, target, Tolerance(), limit, log_);
    }
  }
  pictures_.Clear();
  return SeekFill(target, fourCC);
}

HRESULT CMCLLMp4TimeDemuxer::SeekFill(INT64 target, UINT fourCC) {
  VideoSeek seek{};
  HRESULT hr = SeekVideo(target, &seek);
  if (FAILED(hr)) return hr;
  DecodedPictureCache::Entry entry;
  hr = pictures_.TakeCacheFrame(videoDecoder_.Get(), fourCC, &entry);
  if (FAILED(hr)) return hr;
  // endAfterTarget keeps its default of false, so the stream does not end for the decoder at the
  // target and a later DecodeToward can go on from there without a seek.
  return pictures_.Keep(entry, DecodeToTarget(seek, fourCC, entry->frame.Get()));
}

HRESULT CMCLLMp4TimeDemuxer::GetVideoKeyFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT /*flags*/,
                                              INT* deliveredFrame, INT64* deliveredTime) noexcept {
  return platform::GuardResult([&] {
    if (!destination || !deliveredFrame || !deliveredTime) return E_POINTER;
    INT j = 0;
    HRESULT hr = CheckFrame(frame, &j);
    if (FAILED(hr)) return hr;
    fourCC = ResolveFourCC(fourCC);
    const INT64 target = map_.TimeStampOf(j);
    // The loop below moves the decoder without caching what it delivers. Pictures left in the
    // cache would let DecodeToward go forward from a position the decoder no longer has.
    pictures_.Clear();
    // The second seek starts from the sync sample the first one found, so
    // that its own time is where decoding begins.
    VideoSeek first{};
    VideoSeek second{};
    hr = SeekVideo(target, &first);
    if (SUCCEEDED(hr)) hr = SeekVideo(first.referenceTime, &second);
    const INT perSecond = (Numerator() + Denominator() - 1) / Denominator();
    bool found = false;
    // At 30000/1001 perSecond is rounded up to 30, so at most 90 pictures are tried, each decoded
    // into the same destination.
    for (INT round = 0; SUCCEEDED(hr) && !found && round < 3 * perSecond; ++round) {
      {
        CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetNextVideoFrame()");
        hr = videoDecoder_->GetNextVideoFrame(fourCC, destination);
      }
      INT64 time = 0;
      // A result of S_FALSE, an unreadable time stamp or a picture shown before the sync sample
      // uses up a round; a failed hr ends the loop through its condition.
      if (hr != S_OK || FAILED(PictureTimeOf(destination, &time)) || time < second.referenceTime) continue;
      found = true;
      *deliveredFrame = map_.PresentedIndex(ContainerIndexAt(time));
      *deliveredTime = time - videoStart_;
    }
    if (found) return S_OK;
    if (SUCCEEDED(hr)) {
      log_.Error(L"key frame couldn't be found. TargetTimeStamp : %I64d", target);
      hr = E_FAIL;
    }
    hr = EndOfStreamAnswer(hr, j, frame, fourCC, destination);
    // The black picture's time is computed from its index: presented index 60 at 30/1 gives
    // 54,000,000 ticks, two seconds, counted from the video's start.
    if (hr == S_FALSE) {
      *deliveredFrame = map_.PresentedIndex(j);
      *deliveredTime = INT64{*deliveredFrame} * Denominator() * kTicksPerSecond / Numerator();
    }
    return hr;
  });
}
