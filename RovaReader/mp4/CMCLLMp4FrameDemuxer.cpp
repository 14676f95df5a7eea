#include "RovaReader/mp4/CMCLLMp4FrameDemuxer.h"

#include "RovaReader/contract/DemuxerCreation.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "platform/com/Boundary.h"

HRESULT CMCLLMp4FrameDemuxer::CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger) {
  return CreateLoggedDemuxer<CMCLLMp4FrameDemuxer>(out, logger, L"CMCLLMp4FrameDemuxer");
}

void CMCLLMp4FrameDemuxer::OnActivate() {
  if (videoDecoder_) videoDecoder_->Close();
  lastRequest_ = -1;
}

HRESULT CMCLLMp4FrameDemuxer::DecodeFrame(INT containerIndex, UINT fourCC, IRovaVideoFrame* destination,
                                          bool* streamEnded) {
  const INT next = nextFrame_;
  // About three seconds of pictures are decoded forward rather than sought.
  const INT window = 3 * Numerator() / Denominator();
  if (next == -1 || containerIndex < next || containerIndex - next > window || !DecodesOnTo(next, containerIndex)) {
    INT64 time = 0;
    HRESULT hr = TimeOfFrame(containerIndex, &time);
    if (FAILED(hr)) return hr;
    VideoSeek seek{};
    hr = SeekVideo(time, &seek);
    if (FAILED(hr)) return hr;
    // A picture that does not follow the one asked for before is taken to
    // be one of a series of scattered requests: the decoder is not fed the
    // pictures after it, which only a following request would use. The
    // request after it seeks again, and if that one asks for the next
    // picture, decoding goes on from there as usual.
    *streamEnded = containerIndex != lastRequest_ + 1;
    return DecodeToTarget(seek, fourCC, destination, *streamEnded);
  }
  HRESULT hr = S_OK;
  // The pictures before the wanted one are decoded and dropped.
  for (INT at = next; at <= containerIndex && SUCCEEDED(hr); ++at) {
    CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetNextVideoFrame()");
    hr = videoDecoder_->GetNextVideoFrame(fourCC, at == containerIndex ? destination : nullptr);
  }
  return hr;
}

HRESULT CMCLLMp4FrameDemuxer::GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination,
                                            UINT /*flags*/) noexcept {
  return platform::GuardResult([&] {
    if (!destination) return E_POINTER;
    INT j = 0;
    HRESULT hr = CheckFrame(frame, &j);
    if (FAILED(hr)) return hr;
    fourCC = ResolveFourCC(fourCC);
    bool streamEnded = false;
    hr = DecodeFrame(j, fourCC, destination, &streamEnded);
    lastRequest_ = j;
    nextFrame_ = hr == S_OK && !streamEnded ? j + 1 : -1;
    return hr == S_OK ? hr : EndOfStreamAnswer(FAILED(hr) ? hr : E_FAIL, j, frame, fourCC, destination);
  });
}

HRESULT CMCLLMp4FrameDemuxer::GetVideoKeyFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT /*flags*/,
                                               INT* deliveredFrame, INT64* deliveredTime) noexcept {
  return platform::GuardResult([&] {
    if (!destination || !deliveredFrame || !deliveredTime) return E_POINTER;
    INT j = 0;
    HRESULT hr = CheckFrame(frame, &j);
    if (FAILED(hr)) return hr;
    fourCC = ResolveFourCC(fourCC);
    nextFrame_ = -1;
    INT64 time = 0;
    hr = TimeOfFrame(j, &time);
    VideoSeek seek{};
    if (SUCCEEDED(hr)) hr = SeekVideo(time, &seek);
    if (SUCCEEDED(hr)) {
      // The first picture after a seek is the sync picture decoding starts
      // from.
      CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetTargetVideoFrame()");
      hr = videoDecoder_->GetNextVideoFrame(fourCC, destination);
    }
    if (hr == S_OK) {
      *deliveredFrame = map_.PresentedIndex(ContainerIndexAt(seek.referenceTime));
      *deliveredTime = seek.referenceTime - videoStart_;
      return S_OK;
    }
    hr = EndOfStreamAnswer(FAILED(hr) ? hr : E_FAIL, j, frame, fourCC, destination);
    if (hr == S_FALSE) {
      *deliveredFrame = map_.PresentedIndex(j);
      *deliveredTime = INT64{*deliveredFrame} * Denominator() * 27'000'000 / Numerator();
    }
    return hr;
  });
}

HRESULT CMCLLMp4FrameDemuxer::GetVideoFrameByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination, UINT /*flags*/,
                                                  INT64* deliveredTime) noexcept {
  return platform::GuardResult([&] {
    if (!destination || !deliveredTime) return E_POINTER;
    INT64 duration = 0;
    if (FAILED(GetVideoDuration(&duration)) || time >= duration) return E_FAIL;
    fourCC = ResolveFourCC(fourCC);
    nextFrame_ = -1;
    VideoSeek seek{};
    HRESULT hr = SeekVideo(time + videoStart_, &seek);
    if (SUCCEEDED(hr)) hr = DecodeToTarget(seek, fourCC, destination);
    if (SUCCEEDED(hr)) *deliveredTime = seek.referenceTime - videoStart_;
    return hr;
  });
}
