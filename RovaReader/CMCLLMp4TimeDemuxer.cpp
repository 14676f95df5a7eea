/*
 * Delivers pictures of an MP4 video by time stamp, decoding as little as it can. Serve looks in a
 * small cache, has DecodeToward fill it when that fails, looks again with looser rules and falls
 * back to black. DecodeToward goes on from the newest cached picture for a near target and seeks
 * for others, which works only while that picture is the last one the decoder gave. Code that
 * moves the decoder otherwise therefore empties the cache. Pictures travel between cache_ and
 * free_, so their frames are reused.
 */
#include "RovaReader/CMCLLMp4TimeDemuxer.h"

#include <algorithm>
#include <cstdlib>

#include "RovaReader/CachedPictureCopy.h"
#include "RovaReader/PictureDelivery.h"
#include "RovaReader/PictureTimeStamp.h"
#include "common/CSlowCallLogger.h"
#include "platform/com/Boundary.h"

namespace {

constexpr INT64 kTicksPerSecond = 27'000'000;
// A target this far after the newest cached picture is decoded toward
// rather than sought.
constexpr INT64 kForwardWindow = 3 * kTicksPerSecond;

}  // namespace

HRESULT CMCLLMp4TimeDemuxer::CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger) {
  const CRovaLog log(logger);
  log.Info(L"CMCLLMp4TimeDemuxer::CreateInstance()");
  const HRESULT hr = platform::CreateComObject<CMCLLMp4TimeDemuxer>(
      out, [](CMCLLMp4TimeDemuxer& demuxer) { return demuxer.Init(); }, logger);
  if (hr == E_OUTOFMEMORY) log.Error(L"new CMCLLMp4TimeDemuxer() exception");
  return hr;
}

void CMCLLMp4TimeDemuxer::OnActivate() {
  // A closed decoder has lost its place, and with an empty cache the next request seeks instead of
  // decoding on.
  if (videoDecoder_) videoDecoder_->Close();
  ForgetCache();
}

// One hundredth of a frame's duration, to absorb rounding in time stamps: at 30000/1001 a frame
// lasts 900,900 ticks and the tolerance is 9,009.
INT64 CMCLLMp4TimeDemuxer::Tolerance() const { return INT64{Denominator()} * kTicksPerSecond / Numerator() / 100; }

void CMCLLMp4TimeDemuxer::ForgetCache() {
  // The frames are kept for TakeEntry, which gives them a new format; only their pictures are
  // forgotten.
  free_.insert(free_.end(), cache_.begin(), cache_.end());
  cache_.clear();
}

void CMCLLMp4TimeDemuxer::KeepNewestOnly() {
  while (cache_.size() > 1) {
    free_.push_back(cache_.front());
    cache_.pop_front();
  }
}

HRESULT CMCLLMp4TimeDemuxer::GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT /*flags*/) {
  return platform::GuardResult([&] {
    if (!destination) return E_POINTER;
    INT j = 0;
    const HRESULT hr = CheckFrame(frame, &j);
    if (FAILED(hr)) return hr;
    INT64 delivered = -1;
    return Serve(map_.TimeStampOf(j), ResolveFourCC(fourCC), destination, &delivered);
  });
}

HRESULT CMCLLMp4TimeDemuxer::GetVideoFrameByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination, UINT /*flags*/,
                                                 INT64* deliveredTime) {
  return platform::GuardResult([&] {
    if (!destination || !deliveredTime) return E_POINTER;
    INT64 duration = 0;
    if (FAILED(GetVideoDuration(&duration)) || time >= duration) return E_FAIL;
    INT64 delivered = -1;
    // Callers count time from 0, the stream from videoStart_. With videoStart_ at 1,801,800, time
    // 900,900 is looked up as 2,702,700, and the start is taken off again from the delivered time.
    const HRESULT hr = Serve(time + videoStart_, ResolveFourCC(fourCC), destination, &delivered);
    if (SUCCEEDED(hr)) *deliveredTime = delivered - videoStart_;
    return hr;
  });
}

HRESULT CMCLLMp4TimeDemuxer::Serve(INT64 target, UINT fourCC, IRovaVideoFrame* destination, INT64* delivered) {
  // A single picture in another FourCC empties the cache, since Lookup compares times only.
  if (std::any_of(cache_.begin(), cache_.end(), [fourCC](const Picture& p) { return p->fourCC != fourCC; })) {
    ForgetCache();
  }
  Picture found = Lookup(target, false);
  if (!found) {
    // The result is ignored on purpose of the second lookup: when decoding stops at the end of the
    // stream, the newest picture is still cached and is shown.
    DecodeToward(target, fourCC);
    found = Lookup(target, true);
  }
  if (!found) return DeliverBlack(target, fourCC, destination, delivered);
  const HRESULT hr = Deliver(*found, destination);
  if (FAILED(hr)) return hr;
  *delivered = found->time;
  StampPictureTime(destination, found->time);
  return hr;
}

// Finds the picture on show at target. At 30 frames per second with 900,000 and 1,800,000 cached,
// target 1,500,000 gives the first, and 1,795,000 gives the second, being within the tolerance of
// 9,000. The first pass wants such a match or a picture on both sides, as a later one might
// otherwise fit better; the last pass takes the nearest earlier picture, or else the nearest later
// one.
CMCLLMp4TimeDemuxer::Picture CMCLLMp4TimeDemuxer::Lookup(INT64 target, bool lastPass) const {
  const INT64 tolerance = Tolerance();
  Picture before;
  Picture after;
  for (const Picture& picture : cache_) {
    if (std::abs(picture->time - target) < tolerance) return picture;
    if (picture->time < target && (!before || picture->time > before->time)) before = picture;
    if (picture->time > target && (!after || picture->time < after->time)) after = picture;
  }
  if (before && after) return before;
  if (!lastPass) return nullptr;
  return before ? before : after;
}

HRESULT CMCLLMp4TimeDemuxer::DeliverBlack(INT64 target, UINT fourCC, IRovaVideoFrame* destination, INT64* delivered) {
  log_.Warn(L"Could not find a picture with the closest time stamp. (%I64d). fill black", target);
  platform::ComPtr<IRovaVideoInfo> own;
  platform::ComPtr<IRovaVideoInfo> black;
  HRESULT hr = videoDecoder_->GetVideoInfo(own.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = own->Clone(black.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // Set on a clone, so the decoder's own format object is not the one changed.
  black->SetFourCC(fourCC);
  const auto reformat = platform::QueryAs<IRovaVideoFrame2>(destination);
  if (!reformat) return E_FAIL;
  // The destination may have any size before this; it takes the video's format so that black looks
  // like a picture of this file.
  hr = reformat->ChangeFormat(black.Get());
  if (SUCCEEDED(hr)) hr = filler_->FillFrame(destination, nullptr);
  if (FAILED(hr)) return hr;

  INT total = 0;
  GetTotalFrames(&total);
  const INT64 end = INT64{total} * Denominator() * kTicksPerSecond / Numerator() + videoStart_;
  // Black counts as an answer only in the last second or past the end. For 300 frames at 30 per
  // second and a start of 0, the end is 270,000,000: target 243,000,001 gives S_FALSE, and
  // 243,000,000 fails with the destination already black.
  if (end - target > kTicksPerSecond - 1) return E_FAIL;
  log_.Warn(L"EOS detected or almost EOS. fill black");
  *delivered = target;
  StampPictureTime(destination, target);
  return S_FALSE;
}

HRESULT CMCLLMp4TimeDemuxer::Deliver(const CachedPicture& picture, IRovaVideoFrame* destination) {
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = picture.frame->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr) || !format) return FAILED(hr) ? hr : E_FAIL;
  // The rows are copied out and the cached frame stays as it is, so the same picture can be served
  // again.
  return DeliverPicture(format.Get(), picture.fourCC, destination, [&](platform::codecsdk::McFrameDescriptor& planes) {
    return CopyCachedPictureRows(picture.frame.Get(), planes);
  });
}

HRESULT CMCLLMp4TimeDemuxer::DecodeToward(INT64 target, UINT fourCC) {
  if (!cache_.empty()) {
    const INT64 newest = cache_.back()->time;
    // The decoder only runs forward, so an earlier target needs a seek. With the newest picture at
    // 27,000,000, targets below 108,000,000 are decoded toward and later ones sought.
    if (newest < target && target < newest + kForwardWindow) {
      KeepNewestOnly();
      // Rounded up to whole frames per second. At 30000/1001 this is 30, and the limit becomes 30
      // + 90 = 120 pictures: the three seconds of the window and one more as a reserve.
      const INT perSecond = (Numerator() + Denominator() - 1) / Denominator();
      const INT limit = perSecond + static_cast<INT>(3.0 * Numerator() / Denominator() + 0.5);
      return DecodeForward(limit, target, fourCC);
    }
  }
  // Pictures from before the seek would not adjoin the new one, and Lookup could take the two for
  // neighbours around a target that lies far from both.
  ForgetCache();
  return SeekFill(target, fourCC);
}

HRESULT CMCLLMp4TimeDemuxer::TakeEntry(UINT fourCC, Picture* entry) {
  platform::ComPtr<IRovaVideoInfo> own;
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = videoDecoder_->GetVideoInfo(own.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = own->Clone(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  format->SetFourCC(fourCC);
  if (!free_.empty()) {
    *entry = free_.front();
    free_.pop_front();
    const auto reformat = platform::QueryAs<IRovaVideoFrame2>((*entry)->frame.Get());
    // A reused frame may come from a request with another FourCC, so its format is set anew.
    hr = reformat ? reformat->ChangeFormat(format.Get()) : E_FAIL;
  } else {
    *entry = std::make_shared<CachedPicture>();
    hr = CreateRovaSystemMemoryVideoFrame((*entry)->frame.ReleaseAndGetAddressOf(), format.Get(), nullptr);
  }
  (*entry)->fourCC = fourCC;
  (*entry)->time = -1;
  return hr;
}

HRESULT CMCLLMp4TimeDemuxer::DecodeForward(INT limit, INT64 target, UINT fourCC) {
  HRESULT hr = S_OK;
  for (INT round = 0; round < limit; ++round) {
    Picture entry;
    hr = TakeEntry(fourCC, &entry);
    if (FAILED(hr)) return hr;
    {
      CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetNextVideoFrame()");
      hr = videoDecoder_->GetNextVideoFrame(fourCC, entry->frame.Get());
    }
    // A success code other than S_OK brings no usable picture either and is turned into E_FAIL.
    // The entry goes back to free_, and what was cached before stays for the last lookup.
    if (hr != S_OK || FAILED(hr = PictureTimeOf(entry->frame.Get(), &entry->time))) {
      free_.push_back(entry);
      return FAILED(hr) ? hr : E_FAIL;
    }
    cache_.push_back(entry);
    // Stops at the first picture at or past the target. The one before it is still cached, so
    // Lookup can choose between them.
    if (entry->time + Tolerance() >= target) return S_OK;
    KeepNewestOnly();
  }
  // The limit ran out before the target was reached; the newest picture stays cached and the last
  // lookup settles for it.
  return hr;
}

HRESULT CMCLLMp4TimeDemuxer::SeekFill(INT64 target, UINT fourCC) {
  VideoSeek seek{};
  HRESULT hr = SeekVideo(target, &seek);
  if (FAILED(hr)) return hr;
  Picture entry;
  hr = TakeEntry(fourCC, &entry);
  if (FAILED(hr)) return hr;
  hr = DecodeToTarget(seek, fourCC, entry->frame.Get());
  if (hr != S_OK || FAILED(hr = PictureTimeOf(entry->frame.Get(), &entry->time))) {
    free_.push_back(entry);
    return FAILED(hr) ? hr : E_FAIL;
  }
  // This is now the only cached picture, so if it misses the tolerance, only the last pass of
  // Lookup accepts it.
  cache_.push_back(entry);
  return S_OK;
}

HRESULT CMCLLMp4TimeDemuxer::GetVideoKeyFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT /*flags*/,
                                              INT* deliveredFrame, INT64* deliveredTime) {
  return platform::GuardResult([&] {
    if (!destination || !deliveredFrame || !deliveredTime) return E_POINTER;
    INT j = 0;
    HRESULT hr = CheckFrame(frame, &j);
    if (FAILED(hr)) return hr;
    fourCC = ResolveFourCC(fourCC);
    const INT64 target = map_.TimeStampOf(j);
    // The seeks below move the decoder and the pictures go straight into destination, so nothing
    // cached could be continued from afterwards.
    ForgetCache();
    // The second seek starts from the sync sample the first one found, so
    // that its own time is where decoding begins.
    VideoSeek first{};
    VideoSeek second{};
    hr = SeekVideo(target, &first);
    if (SUCCEEDED(hr)) hr = SeekVideo(first.referenceTime, &second);
    const INT perSecond = (Numerator() + Denominator() - 1) / Denominator();
    bool found = false;
    // Gives up after three seconds' worth of pictures, 90 at 30000/1001.
    for (INT round = 0; SUCCEEDED(hr) && !found && round < 3 * perSecond; ++round) {
      {
        CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetNextVideoFrame()");
        hr = videoDecoder_->GetNextVideoFrame(fourCC, destination);
      }
      INT64 time = 0;
      // Pictures before the sync sample's time are skipped, as are those without a readable time.
      // A failed decode also passes here and ends the loop through its condition.
      if (hr != S_OK || FAILED(PictureTimeOf(destination, &time)) || time < second.referenceTime) continue;
      found = true;
      *deliveredFrame = map_.PresentedIndex(ContainerIndexAt(time));
      *deliveredTime = time - videoStart_;
    }
    if (found) return S_OK;
    // The rounds ran out without a decoder failure, which must not pass for success.
    if (SUCCEEDED(hr)) {
      log_.Error(L"key frame couldn't be found. TargetTimeStamp : %I64d", target);
      hr = E_FAIL;
    }
    hr = EndOfStreamAnswer(hr, j, frame, fourCC, destination);
    // No decoded picture supplies a time here, so it is worked out from the frame number: at
    // 30000/1001, frame 100 gives 90,090,000.
    if (hr == S_FALSE) {
      *deliveredFrame = map_.PresentedIndex(j);
      *deliveredTime = INT64{*deliveredFrame} * Denominator() * kTicksPerSecond / Numerator();
    }
    return hr;
  });
}
