/*
 * Fetches pictures by time stamp, through a small cache of decoded pictures. A frame number is
 * first turned into absolute stream time; then the cache is searched, refilled on a miss by
 * decoding forward or by seeking, and searched again. The newest decoded picture sits at the back
 * of the cache and marks where the stream stands, so forward decoding continues from there. Key
 * picture reads and far jumps empty the cache before they reposition the stream. Sound is
 * positioned by time as well, but keeps its own stream and base.
 */
#include "RovaReader/import/CMCNewFileTimeReader.h"

#include <algorithm>
#include <cmath>

#include "RovaReader/delivery/TickScale.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"

using platform::codecsdk::ImportDecodeRequest;
using platform::codecsdk::ImportFrameInfo;
using platform::codecsdk::ImportSeekRecord;

namespace {

constexpr INT64 kTicksPerSecond = 27000000;
// Forward decoding reaches targets this far after the newest cached picture.
constexpr INT64 kForwardReach = 3 * kTicksPerSecond;

}  // namespace

HRESULT CMCNewFileTimeReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  const CRovaLog log(logger);
  log.Info(L"CMCNewFileTimeReader::CreateInstance()");
  const HRESULT hr = platform::CreateComObject<CMCNewFileTimeReader>(out, platform::NoInit{}, logger);
  if (hr == E_OUTOFMEMORY) log.Error(L"new CMCNewFileTimeReader() exception");
  return hr;
}

// One hundredth of a frame period, in ticks: 10800 at 25/1 and 9009 at 30000/1001. An unknown rate
// gives 0, with which the strict comparison in LookupCachedFrame matches nothing and the
// neighbours decide.
INT64 CMCNewFileTimeReader::Tolerance() const {
  const UINT64 rate = NominalRate();
  const auto numerator = static_cast<INT64>(rate & 0xFFFFFFFFu);
  const auto denominator = static_cast<INT64>(rate >> 32);
  return numerator ? denominator * kTicksPerSecond / numerator / 100 : 0;
}

// Prefers the exact rate to the nominal one and adds the start time, so the result is absolute.
// Frame 30 at 30000/1001 lies 27027000 ticks after the start. Working in double keeps the triple
// product from overflowing for high frame numbers. With no rate at all, every frame maps to the
// start time.
INT64 CMCNewFileTimeReader::TimeOfStreamFrame(INT streamFrame) const {
  RovaExactFrameRate exact{};
  const double ticks = static_cast<double>(streamFrame) * static_cast<double>(kTicksPerSecond);
  if (ExactRate(exact)) {
    return static_cast<INT64>(static_cast<double>(exact.denominator) * ticks / static_cast<double>(exact.numerator) +
                              static_cast<double>(startTime_));
  }
  const UINT64 rate = NominalRate();
  const double numerator = static_cast<double>(rate & 0xFFFFFFFFu);
  const double denominator = static_cast<double>(rate >> 32);
  return numerator ? static_cast<INT64>(denominator * ticks / numerator + static_cast<double>(startTime_)) : startTime_;
}

HRESULT CMCNewFileTimeReader::ReadVideoFrame(INT streamFrame, const PictureDestination& destination, UINT) {
  // Placeholder video is answered before the stream or the cache is touched.
  if (IsPlaceholderVideo()) {
    return PaintBlack(destination.planes);
  }
  return ReadCachedFrameAtTime(TimeOfStreamFrame(streamFrame), destination, nullptr);
}

HRESULT CMCNewFileTimeReader::ReadVideoFrameAtTime(INT64 time, const PictureDestination& destination, UINT,
                                                   INT64* deliveredTime) {
  if (IsPlaceholderVideo()) {
    return PaintBlack(destination.planes);
  }
  return ReadCachedFrameAtTime(time, destination, deliveredTime);
}

// The first lookup is strict, so a doubtful match leads to decoding instead of a wrong picture.
// The second accepts the nearest neighbour, which is why a failed refill is not final: the cache
// may still hold a usable picture.
HRESULT CMCNewFileTimeReader::ReadCachedFrameAtTime(INT64 time, const PictureDestination& destination,
                                                    INT64* deliveredTime) {
  const HRESULT cached = LookupCachedFrame(time, true, destination, deliveredTime);
  if (SUCCEEDED(cached)) return cached;
  // The lookup after the refill answers.
  (void)RefillFrameCache(time);
  return LookupCachedFrame(time, false, destination, deliveredTime);
}

// With pictures at 0 and 1080000 and a tolerance of 10800, time 1075000 takes the second as a
// match, while 500000 lies between them and takes the first, which is still showing then.
HRESULT CMCNewFileTimeReader::LookupCachedFrame(INT64 time, bool exactOnly, const PictureDestination& destination,
                                                INT64* deliveredTime) {
  const INT64 tolerance = Tolerance();
  const CachedFrame* before = nullptr;
  const CachedFrame* after = nullptr;
  for (const CachedFrame& frame : cache_) {
    if (std::llabs(frame.timeStamp - time) < tolerance) return DeliverCachedFrame(frame, destination, deliveredTime);
    if (frame.timeStamp < time && (!before || frame.timeStamp > before->timeStamp)) before = &frame;
    if (frame.timeStamp >= time && (!after || frame.timeStamp < after->timeStamp)) after = &frame;
  }
  if (before && after) return DeliverCachedFrame(*before, destination, deliveredTime);
  // With a neighbour on one side only, a closer picture may still be waiting in the stream.
  if (exactOnly) return E_FAIL;
  // Typical at the end of the stream, where the last picture serves for any later time.
  if (before || after) return DeliverCachedFrame(before ? *before : *after, destination, deliveredTime);

  log_.Warn(L"Could not find a picture with the closest time stamp. (%I64d). fill black", time);
  if (const HRESULT painted = PaintBlack(destination.planes); FAILED(painted)) return painted;
  const UINT64 rate = NominalRate();
  const auto numerator = static_cast<INT64>(rate & 0xFFFFFFFFu);
  const auto denominator = static_cast<INT64>(rate >> 32);
  // The count is widened to 64 bits before it is multiplied.
  const INT64 end =
      numerator ? INT64{PresentedFrameCount()} * denominator * kTicksPerSecond / numerator + startTime_ : startTime_;
  // Black is acceptable in the last second or beyond, and a failure earlier. With 250 frames at
  // 25/1 from time 0 the end is 270000000, so times after 243000000 answer S_FALSE. Either way the
  // destination is already black.
  if (end - time < kTicksPerSecond) {
    log_.Warn(L"EOS detected or almost EOS. fill black");
    return S_FALSE;
  }
  return E_FAIL;
}

HRESULT CMCNewFileTimeReader::DeliverCachedFrame(const CachedFrame& frame, const PictureDestination& destination,
                                                 INT64* deliveredTime) {
  // Lending is tried first; a copy into the planes is made when there is no loan or the picture
  // cannot be lent.
  const bool lent = destination.loan && frame.picture->LendTo(*destination.loan);
  if (!lent && frame.picture->CopyTo(destination.planes) != 0) return E_FAIL;
  if (deliveredTime) *deliveredTime = frame.timeStamp - startTime_;
  return S_OK;
}

// Decodes onward when the target lies less than three seconds past the newest picture; going
// backwards or farther ahead takes a seek.
HRESULT CMCNewFileTimeReader::RefillFrameCache(INT64 time) {
  if (!cache_.empty()) {
    const INT64 newest = cache_.back().timeStamp;
    if (newest != -1 && newest < time && time < newest + kForwardReach) {
      // The newest picture stays because the target may fall between it and the next one decoded.
      ForgetAllButNewest();
      const UINT64 rate = NominalRate();
      const double numerator = static_cast<double>(rate & 0xFFFFFFFFu);
      const double denominator = static_cast<double>(rate >> 32);
      // Allows about four seconds of pictures, one more than the reach: 25 + 75 = 100 at 25/1, and
      // 30 + 90 = 120 at 30000/1001.
      const INT count = denominator ? static_cast<INT>(std::ceil(numerator / denominator)) +
                                          static_cast<INT>(numerator * 3.0 / denominator + 0.5)
                                    : 0;
      return DecodeForward(time, count);
    }
  }
  // Pictures from the old place could otherwise bracket the target and be taken for its
  // neighbours.
  cache_.clear();
  const HRESULT hr = SeekAndDecode(time);
  if (FAILED(hr)) return hr;
  const INT64 tolerance = Tolerance();
  const bool reached = std::any_of(cache_.begin(), cache_.end(),
                                   [&](const CachedFrame& frame) { return frame.timeStamp + tolerance >= time; });
  // A count of zero decodes nothing forward and goes straight to another seek.
  return reached ? S_OK : DecodeForward(time, 0);
}

// Seeks and decodes one picture in a single call, appending it to the cache. On failure the cache
// is left as it was.
HRESULT CMCNewFileTimeReader::SeekAndDecode(INT64 time) {
  CachedFrame decoded;
  const ImportDecodeRequest request{1, nullptr, nullptr, &decoded.picture};
  // The seek takes a position relative to seekBase_, while time is absolute.
  ImportSeekRecord record{time - seekBase_, platform::codecsdk::kImportSeekTime};
  ImportFrameInfo info;
  int result = 0;
  {
    CSlowCallLogger timer(log_.Get(), L"mfimportStreamSeek()");
    result = videoStream_->Seek(record, &request, &info);
  }
  if (result != 0) {
    if (result == platform::codecsdk::kImportEndOfStream) {
      log_.Warn(L"mfimportStreamSeek(%I64d) failed : %d (EOS detected).", time, result);
    } else {
      log_.Error(L"mfimportStreamSeek(%I64d) failed : %d.", time, result);
    }
    return E_FAIL;
  }
  if (!auxParsed_) ParseFrameAuxInfo();
  decoded.timeStamp = info.timeStamp;
  cache_.push_back(std::move(decoded));
  // While the new picture is still short of the target, older ones cannot be its neighbours. Once
  // it reaches the target, an earlier one may be the picture to show, so it is kept.
  if (cache_.back().timeStamp + Tolerance() < time) ForgetAllButNewest();
  return S_OK;
}

// Decodes until a picture reaches the target, keeping its predecessor. From a cached 0 at 25/1
// with target 2700000 it passes 1080000 and 2160000 and stops at 3240000; the lookup then finds
// the target between the last two and delivers 2160000.
HRESULT CMCNewFileTimeReader::DecodeForward(INT64 time, INT count) {
  const INT64 tolerance = Tolerance();
  for (INT round = 0; round < count; ++round) {
    CachedFrame decoded;
    const ImportDecodeRequest request{1, nullptr, nullptr, &decoded.picture};
    ImportFrameInfo info;
    int result = 0;
    {
      CSlowCallLogger timer(log_.Get(), L"mfimportStreamGetNext()");
      result = videoStream_->GetNext(request, info);
    }
    // The last picture remains cached, so the lenient lookup can still deliver it despite this
    // failure.
    if (result == platform::codecsdk::kImportEndOfStream) {
      log_.Warn(L"mfimportStreamGetNext(%I64d) failed : %d (EOS detected).", time, result);
      return E_FAIL;
    }
    if (result != 0) {
      log_.Warn(L"mfimportStreamGetNext(%I64d) failed : %d. retry mfimportStreamSeek()", time, result);
      return SeekAndDecode(time);
    }
    decoded.timeStamp = info.timeStamp;
    cache_.push_back(std::move(decoded));
    if (cache_.back().timeStamp + tolerance >= time) return S_OK;
    ForgetAllButNewest();
  }
  log_.Warn(L"couldn't find the timestamp picture(%I64d). retry mfimportStreamSeek()", time);
  return SeekAndDecode(time);
}

void CMCNewFileTimeReader::ForgetAllButNewest() {
  // Relies on the newest being at the back. The size check also keeps end() - 1 from being formed
  // on an empty cache.
  if (cache_.size() > 1) cache_.erase(cache_.begin(), cache_.end() - 1);
}

HRESULT CMCNewFileTimeReader::ReadVideoKeyFrame(INT streamFrame, const PictureDestination& destination, UINT,
                                                INT* deliveredFrame, INT64* deliveredTime) {
  if (IsPlaceholderVideo()) {
    return PaintBlack(destination.planes);
  }
  cache_.clear();
  // This seek decodes nothing; the record carries the wanted time in and, on success, the key
  // picture's time out.
  ImportSeekRecord record{TimeOfStreamFrame(streamFrame), platform::codecsdk::kImportPositionTime};
  int result = 0;
  {
    CSlowCallLogger timer(log_.Get(), L"mfimportStreamSeek()");
    result = videoStream_->Seek(record, nullptr, nullptr);
  }
  if (result != 0) {
    // Without a key position the requested picture itself is read, and its own number is reported.
    const HRESULT hr = ReadCachedFrameAtTime(record.position, destination, deliveredTime);
    if (SUCCEEDED(hr) && deliveredFrame) *deliveredFrame = streamFrame;
    return hr;
  }
  const INT64 keyTime = record.position;
  HRESULT hr = SeekAndDecode(keyTime);
  if (FAILED(hr)) return hr;
  if (cache_.empty()) return E_FAIL;
  const INT64 offset = keyTime - startTime_;
  RovaExactFrameRate exact{};
  const UINT64 rate = NominalRate();
  // The inverse of TimeOfStreamFrame: an offset of 27027000 at 30000/1001 gives 30, and rounding
  // absorbs the error of the double arithmetic.
  const double frames = ExactRate(exact) ? static_cast<double>(exact.numerator) * static_cast<double>(offset) /
                                               static_cast<double>(exact.denominator) / kTicksPerSecond
                                         : static_cast<double>(rate & 0xFFFFFFFFu) * static_cast<double>(offset) /
                                               static_cast<double>(rate >> 32) / kTicksPerSecond;
  if (deliveredFrame) *deliveredFrame = static_cast<INT>(std::lround(frames));
  if (deliveredTime) *deliveredTime = offset;
  // The cache was emptied above, so its front is the key picture. The null pointer keeps the time
  // reported from the key position from being overwritten by the picture's stamp.
  return DeliverCachedFrame(cache_.front(), destination, nullptr);
}

HRESULT CMCNewFileTimeReader::MakeAudioSeekPosition(ImportSeekRecord& record, INT64 position,
                                                    const AudioStream& stream) {
  record.mode = platform::codecsdk::kImportSeekTime;
  // Converts sample frames to ticks on the stream's own clock: position 48000 at 48000 Hz is
  // 27000000 ticks past its start time.
  record.position =
      ScaleTicks(position, kTicksPerSecond, stream.audioInfo->GetSamplesPerSec()) + stream.startTime - stream.seekBase;
  return S_OK;
}

HRESULT CMCNewFileTimeReader::ResetVideoState() {
  // With an empty cache the next read has to seek, since there is no newest picture to continue
  // from.
  cache_.clear();
  return S_OK;
}
