#include "RovaReader/mpeg2/CMCLLMpeg2FrameDemuxer.h"

#include <cmath>

#include "RovaReader/contract/DemuxerCreation.h"
#include "RovaReader/delivery/PictureTimeStamp.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "platform/com/Boundary.h"

namespace {

constexpr INT64 kTicksPerSecond = 27'000'000;
// A failed picture request this close to the end is answered with black.
constexpr INT kEndOfStreamFrames = 15;
// A failed seek among the last frames is tried again from earlier.
constexpr INT kSeekRetryFrames = 99;
constexpr INT kSeekRetryLimit = 100;
constexpr INT kSeekRetryStep = 3;
// A failed request by time this close to the end is answered with black.
constexpr INT64 kEndOfStreamTicks = kTicksPerSecond / 2;

// The picture's time stamp; -1 for a picture without one.
INT64 PictureTimeOrUnknown(IRovaVideoFrame* frame) {
  INT64 time = -1;
  return SUCCEEDED(PictureTimeOf(frame, &time)) ? time : -1;
}

}  // namespace

HRESULT CMCLLMpeg2FrameDemuxer::CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger) {
  return CreateLoggedDemuxer<CMCLLMpeg2FrameDemuxer>(out, logger, L"CMCLLMpeg2FrameDemuxer");
}

void CMCLLMpeg2FrameDemuxer::OnActivate() {
  if (videoDecoder_) videoDecoder_->Close();
  lastRequest_ = -1;
}

HRESULT CMCLLMpeg2FrameDemuxer::SeekNearEnd(INT64 target, INT j, INT64* reference, INT64* e) {
  *e = 0;
  HRESULT hr = SeekVideoParser(target, reference, L"mp2DemuxSeekTime(VIDEO)");
  if (SUCCEEDED(hr)) return hr;
  INT total = 0;
  GetTotalFrames(&total);
  if (total - j <= kSeekRetryFrames) {
    for (INT k = 1; k < kSeekRetryLimit; k += kSeekRetryStep) {
      const INT64 back = INT64{k} * Denominator() * kTicksPerSecond / Numerator();
      if (target - back < videoStart_) break;
      hr = SeekVideoParser(target - back, reference, L"mp2DemuxSeekTime() adjust seek");
      if (SUCCEEDED(hr)) {
        log_.Info(L"mp2DemuxSeekTime(VIDEO) recovered. target PTS : %I64d. result seek PTS : %I64d", target,
                  *reference);
        *e = back;
        return hr;
      }
    }
  }
  log_.Warn(L"mp2DemuxSeekTime(VIDEO) failed. target PTS : %I64d", target);
  return E_FAIL;
}

HRESULT CMCLLMpeg2FrameDemuxer::SeekAndDecodeTarget(INT64 target, INT j, UINT fourCC, IRovaVideoFrame* destination,
                                                    INT64* deliveredTime, bool* endedAfterTarget) {
  INT64 reference = -1;
  INT64 e = 0;
  HRESULT hr = SeekNearEnd(target, j, &reference, &e);
  if (FAILED(hr)) return hr;
  if (reference < 0) {
    log_.Warn(L"mp2DemuxSeekTime(VIDEO) failed(ref_time : %I64d). target PTS : %I64d", reference, target);
    return E_FAIL;
  }
  videoDecoder_->Flush();
  SkipBidirectionalBefore(target);
  if (endedAfterTarget) EndAfterPictureAt(target);
  const INT num = Numerator();
  const INT den = Denominator();
  const INT perSecond = (num + den - 1) / den;
  const INT64 sought = target - e;
  const INT64 distance = sought - reference >= 1 ? e + (sought - reference) : e;
  const INT budget = perSecond + static_cast<INT>(static_cast<double>(distance) / kTicksPerSecond * num / den + 0.5);
  if (3 * perSecond < budget) log_.Warn(L"search frame counts are too many : %d", budget);
  {
    CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetTargetVideoFrame()");
    hr = videoDecoder_->GetTargetVideoFrame(target, budget, fourCC, destination);
  }
  // The picture may have come out before the stream had to end; then the
  // decoder can read on from there.
  if (endedAfterTarget) *endedAfterTarget = StopEndingAfterTarget();
  if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  // The picture shown at target lies before a pause met only now.
  if (MeetsPause(target, PictureTimeOrUnknown(destination)))
    return SeekAndDecodeTarget(ShownPictureTime(target), j, fourCC, destination, deliveredTime, endedAfterTarget);
  if (deliveredTime) *deliveredTime = PictureTimeOrUnknown(destination) - videoStart_;
  return S_OK;
}

HRESULT CMCLLMpeg2FrameDemuxer::EndOfStreamAnswer(HRESULT failure, INT j, INT frame, UINT fourCC,
                                                  IRovaVideoFrame* destination) {
  INT total = 0;
  GetTotalFrames(&total);
  if (total - j >= kEndOfStreamFrames && failure != ROVA_E_END_OF_STREAM) return failure;
  log_.Info(L"The reader reached the end of stream, so the picture could not be decoded. : %d(%d)", j, frame);
  const HRESULT hr = FillBlackFrame(fourCC, destination);
  return FAILED(hr) ? hr : S_FALSE;
}

HRESULT CMCLLMpeg2FrameDemuxer::GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination,
                                              UINT /*flags*/) noexcept {
  return platform::GuardResult([&] {
    if (!destination) return E_POINTER;
    if (!videoDecoder_) return E_FAIL;
    INT total = 0;
    HRESULT hr = GetTotalFrames(&total);
    if (FAILED(hr)) return hr;
    const INT j = ToStreamFrameIndex(frame);
    if (frame < 0 || j >= total) return E_FAIL;
    fourCC = ResolveFourCC(fourCC);
    const INT n = nextFrame_;
    // Reading on decodes every picture up to the wanted one; a seek is
    // cheaper once it starts past where the decoder stands.
    const bool seeks = n == -1 || j < n || j - n > 3 * Numerator() / Denominator() || SeekStartsAfter(j, n) ||
                       !EachFrameHasItsPicture(n, j);
    // A request that does not follow the one before is taken to be one of
    // scattered requests: the pictures after it, which only the next
    // request could use, are not decoded, so the request after it seeks.
    const bool scattered = j != lastRequest_ + 1;
    lastRequest_ = j;
    bool ended = false;
    if (seeks) {
      hr = SeekAndDecodeTarget(ShownPictureTime(TimeOfStreamIndex(j)), j, fourCC, destination, nullptr,
                               scattered ? &ended : nullptr);
    } else {
      // The pictures before the wanted one are decoded and dropped.
      for (INT at = n; at <= j && SUCCEEDED(hr); ++at) {
        CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetNextVideoFrame()");
        hr = videoDecoder_->GetNextVideoFrame(fourCC, at == j ? destination : nullptr);
        if (at == j && hr == S_FALSE) hr = E_FAIL;
      }
      if (hr == S_OK && MeetsPause(TimeOfStreamIndex(j), PictureTimeOrUnknown(destination)))
        hr = SeekAndDecodeTarget(ShownPictureTime(TimeOfStreamIndex(j)), j, fourCC, destination, nullptr,
                                 scattered ? &ended : nullptr);
    }
    if (hr == S_OK) {
      nextFrame_ = ended ? -1 : j + 1;
      return S_OK;
    }
    // The decoder stands somewhere unknown after a failure.
    nextFrame_ = -1;
    return EndOfStreamAnswer(FAILED(hr) ? hr : E_FAIL, j, frame, fourCC, destination);
  });
}

HRESULT CMCLLMpeg2FrameDemuxer::GetVideoKeyFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT /*flags*/,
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
    nextFrame_ = -1;
    const INT64 target = TimeOfStreamIndex(j);
    INT64 reference = -1;
    INT64 e = 0;
    hr = SeekNearEnd(target, j, &reference, &e);
    if (SUCCEEDED(hr) && reference < 0) {
      log_.Warn(L"mp2DemuxSeekTime(VIDEO) failed(ref_time : %I64d). target PTS : %I64d", reference, target);
      hr = E_FAIL;
    }
    if (SUCCEEDED(hr)) {
      videoDecoder_->Flush();
      // The first picture after a seek is the key picture decoding starts
      // from.
      CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetTargetVideoFrame()");
      hr = videoDecoder_->GetTargetVideoFrame(reference, Numerator() / Denominator() + 1, fourCC, destination);
    }
    if (hr == S_OK) {
      const INT64 p = PictureTimeOrUnknown(destination);
      const auto delivered = static_cast<INT>(
          std::llround(static_cast<double>(p - videoStart_) * Numerator() / Denominator() / kTicksPerSecond));
      *deliveredFrame = ToPresentedFrameIndex(delivered);
      *deliveredTime = p - videoStart_;
      return S_OK;
    }
    hr = EndOfStreamAnswer(FAILED(hr) ? hr : E_FAIL, j, frame, fourCC, destination);
    if (hr == S_FALSE) {
      *deliveredFrame = ToPresentedFrameIndex(j);
      *deliveredTime = INT64{*deliveredFrame} * Denominator() * kTicksPerSecond / Numerator();
    }
    return hr;
  });
}

HRESULT CMCLLMpeg2FrameDemuxer::GetVideoFrameByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination,
                                                    UINT /*flags*/, INT64* deliveredTime) noexcept {
  return platform::GuardResult([&] {
    if (!destination || !deliveredTime) return E_POINTER;
    if (!videoDecoder_) return E_FAIL;
    INT64 duration = 0;
    HRESULT hr = GetVideoDuration(&duration);
    if (FAILED(hr) || time >= duration) return E_FAIL;
    fourCC = ResolveFourCC(fourCC);
    const auto e =
        static_cast<INT>(std::llround(static_cast<double>(time) * Numerator() / Denominator() / kTicksPerSecond));
    hr = SeekAndDecodeTarget(ShownPictureTime(videoStart_ + time), e, fourCC, destination, deliveredTime);
    // Whether it succeeded or not, the decoder no longer stands at a known
    // frame.
    nextFrame_ = -1;
    if (hr == S_OK) return S_OK;
    if (duration - time >= kEndOfStreamTicks && hr != ROVA_E_END_OF_STREAM) return hr;
    log_.Info(L"The reader reached the end of stream, so the picture could not be decoded. : %d", e);
    hr = FillBlackFrame(fourCC, destination);
    if (FAILED(hr)) return hr;
    *deliveredTime = time;
    return S_FALSE;
  });
}
