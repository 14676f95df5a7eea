/*
 * Turns a frame number into either a run of sequential decodes or a seek with a targeted decode,
 * and replaces a failed picture near the end of the stream with black. GetVideoFrame checks the
 * request, DecodeFrame chooses the route and FillBlack supplies the substitute. The calls share
 * nextVideoFrame_, which has to match where the decoder stands.
 */
#include "RovaReader/matroska/CMFMKVFrameDemuxer.h"

#include "RovaReader/contract/DemuxerCreation.h"
#include "RovaReader/delivery/PictureTimeStamp.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "platform/com/Boundary.h"

namespace {

// With a total of 1000, a failed decode of frames 985 to 999 gives black whatever the error; an
// earlier frame gets black only when the stream has ended.
constexpr INT kEndMarginFrames = 15;

}  // namespace

HRESULT CMFMKVFrameDemuxer::CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger) {
  return CreateLoggedDemuxer<CMFMKVFrameDemuxer>(out, logger, L"CMFMKVFrameDemuxer");
}

HRESULT CMFMKVFrameDemuxer::GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT) noexcept try {
  if (!videoDecoder_ || !destination) return E_FAIL;
  INT total = 0;
  if (FAILED(GetTotalFrames(&total)) || frame < 0 || frame >= total) return E_FAIL;
  platform::ComPtr<IRovaVideoInfo> info;
  if (FAILED(videoDecoder_->GetVideoInfo(info.ReleaseAndGetAddressOf()))) return E_FAIL;
  if (fourCC == 0) fourCC = info->GetFourCC();
  HRESULT hr = DecodeFrame(frame, fourCC, destination, info->GetFrameRate());
  // After anything but S_OK the decoder's place is unknown, so -1 makes the next call seek instead
  // of counting on from a wrong frame.
  nextVideoFrame_ = hr == S_OK ? frame + 1 : -1;
  if (hr == S_OK) return hr;
  // A search that wrote nothing delivered no picture either.
  if (SUCCEEDED(hr)) hr = ROVA_E_NO_DECODER_OUTPUT;
  if (frame >= total - kEndMarginFrames || hr == ROVA_E_END_OF_STREAM) return FillBlack(frame, fourCC, destination);
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMFMKVFrameDemuxer::DecodeFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT64 rate) {
  const auto numerator = static_cast<INT>(RovaPairFirst(rate));
  const auto denominator = static_cast<INT>(RovaPairSecond(rate));
  // Three seconds of frames, rounded down: 30000/1001 gives 90000 / 1001 = 89.
  const INT window = numerator * 3 / denominator;
  if (nextVideoFrame_ == -1 || nextVideoFrame_ > frame || frame - nextVideoFrame_ > window ||
      !DecodesOnTo(nextVideoFrame_, frame)) {
    const INT64 time = ShownTime(frame, rate);
    // The reader is moved in 100 ns units while the decoder is given 27 MHz ticks: 27,000,000 x 10
    // / 27 = 10,000,000, one second.
    HRESULT hr = SeekVideo(Scale(time, 10, 27));
    if (FAILED(hr)) return hr;
    // Ten times the rate rounded up: 30000/1001 gives 30 x 10 = 300.
    const INT budget = (numerator + denominator - 1) / denominator * 10;
    const CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetTargetVideoFrame()");
    return videoDecoder_->GetTargetVideoFrame(time, budget, fourCC, destination);
  }
  // The pictures before the wanted one are decoded and dropped.
  HRESULT hr = S_OK;
  // From 10 to a wanted 12, two calls pass null and the third passes the destination.
  for (INT at = nextVideoFrame_; at <= frame && SUCCEEDED(hr); ++at) {
    const CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetNextVideoFrame()");
    hr = videoDecoder_->GetNextVideoFrame(fourCC, at == frame ? destination : nullptr);
  }
  return hr;
}

HRESULT CMFMKVFrameDemuxer::FillBlack(INT frame, UINT fourCC, IRovaVideoFrame* destination) {
  log_.Info(L"The reader reached the end of stream, so the picture could not be decoded. : %d", frame);
  platform::ComPtr<IRovaVideoInfo> stream;
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = GetVideoInfo(stream.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = stream->Clone(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // A FourCC outside the table is kept all the same: it is the one asked for.
  (void)format->SetFourCC(fourCC);
  const auto resizable = platform::QueryAs<IRovaVideoFrame2>(destination);
  if (!resizable) return E_FAIL;
  // The frame must take the stream's size and the requested FourCC before it is filled.
  if (FAILED(hr = resizable->ChangeFormat(format.Get()))) return hr;
  if (FAILED(hr = filler_->FillFrame(destination, nullptr))) return hr;
  // A reused frame would otherwise keep the time of the picture it held.
  if (FAILED(hr = StampPictureTime(destination, ShownTime(frame, stream->GetFrameRate())))) return hr;
  // S_FALSE lets the caller tell black from a decoded picture.
  return S_FALSE;
}
