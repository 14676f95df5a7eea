/*
 * Turns decoded video frames into samples of tightly packed NV12 bytes. The base class's Decode
 * calls Convert for each frame; PackNv12 fills the bytes through libswscale, then Describe
 * attaches the aspect ratio and interlacing properties. The scaler context is kept from frame to
 * frame and replaced when the size or pixel format changes.
 */
#include <numeric>

extern "C" {
#include <libswscale/swscale.h>
}

#include "platform/wmf/StreamDecoder.h"

namespace platform::wmf {

namespace {

class PictureDecoder final : public StreamDecoder {
 public:
  HRESULT Open(const AVCodecParameters& parameters, AVRational timeBase) { return OpenCodec(parameters, timeBase); }

 private:
  HRESULT Convert(const AVFrame& frame, std::deque<OutputSample>& samples) override;
  HRESULT PackNv12(const AVFrame& frame, std::vector<BYTE>& bytes);
  static void Describe(const AVFrame& frame, NssBuffer& buffer);

  struct ScalerFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
  };
  std::unique_ptr<SwsContext, ScalerFree> scaler_;
};

HRESULT PictureDecoder::Convert(const AVFrame& frame, std::deque<OutputSample>& samples) {
  std::vector<BYTE> bytes;
  const HRESULT hr = PackNv12(frame, bytes);
  if (FAILED(hr)) return hr;
  auto buffer = std::make_shared<NssBuffer>(std::move(bytes));
  Describe(frame, *buffer);
  // Prefers libavcodec's estimated time stamp, then the frame's own; with neither, the sample is
  // placed at 0.
  const std::int64_t time = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
  samples.push_back({std::move(buffer), time == AV_NOPTS_VALUE ? 0 : Units(time), Units(frame.pkt_duration)});
  return S_OK;
}

HRESULT PictureDecoder::PackNv12(const AVFrame& frame, std::vector<BYTE>& bytes) {
  if (frame.width <= 0 || frame.height <= 0) return E_FAIL;
  // sws_getCachedContext returns the given context if it still fits, or frees it and makes
  // another. Ownership must be released first, or the old context would be freed twice. Source and
  // target sizes are equal, so only the pixel format changes.
  scaler_.reset(sws_getCachedContext(scaler_.release(), frame.width, frame.height,
                                     static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                                     AV_PIX_FMT_NV12, SWS_POINT, nullptr, nullptr, nullptr));
  if (!scaler_) return E_FAIL;
  // Each chroma row holds one U and V pair per two pixels, so an odd width needs one more byte. A
  // 5x3 picture has stride 6, 18 luma bytes and 2 chroma rows, 30 bytes in all.
  const std::size_t stride = (static_cast<std::size_t>(frame.width) + 1) & ~std::size_t{1};
  const std::size_t lumaBytes = stride * static_cast<std::size_t>(frame.height);
  const std::size_t chromaRows = (static_cast<std::size_t>(frame.height) + 1) / 2;
  bytes.assign(lumaBytes + stride * chromaRows, 0);
  std::uint8_t* planes[4] = {bytes.data(), bytes.data() + lumaBytes, nullptr, nullptr};
  const int strides[4] = {static_cast<int>(stride), static_cast<int>(stride), 0, 0};
  return sws_scale(scaler_.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) == frame.height
             ? S_OK
             : E_FAIL;
}

void PictureDecoder::Describe(const AVFrame& frame, NssBuffer& buffer) {
  const AVRational aspect = frame.sample_aspect_ratio;
  if (aspect.num > 0 && aspect.den > 0) {
    // Reducing first lets more ratios fit a byte per term: 320:264 becomes 40:33. One that still
    // exceeds 255 is left off the sample.
    const int common = std::gcd(aspect.num, aspect.den);
    const int x = aspect.num / common;
    const int y = aspect.den / common;
    if (x <= 0xFF && y <= 0xFF)
      buffer.SetProperty(WM_SampleExtensionGUID_PixelAspectRatio, {static_cast<BYTE>(x), static_cast<BYTE>(y)});
  }
  BYTE contentType = 0;
  if (frame.interlaced_frame)
    contentType = WM_CT_INTERLACED | (frame.top_field_first ? BYTE{0} : WM_CT_BOTTOM_FIELD_FIRST);
  // Set for progressive frames too, with value 0; the bottom-field flag is added only to
  // interlaced ones.
  buffer.SetProperty(WM_SampleExtensionGUID_ContentType, {contentType});
}

}  // namespace

HRESULT CreatePictureDecoder(const AVCodecParameters& parameters, AVRational timeBase,
                             std::unique_ptr<StreamDecoder>& out) {
  auto decoder = std::make_unique<PictureDecoder>();
  const HRESULT hr = decoder->Open(parameters, timeBase);
  // On failure out keeps what it held.
  if (SUCCEEDED(hr)) out = std::move(decoder);
  return hr;
}

}  // namespace platform::wmf
