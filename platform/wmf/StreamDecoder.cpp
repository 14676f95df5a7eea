/*
 * Runs the libavcodec send and receive cycle shared by the picture and sound decoders. OpenCodec
 * must succeed before Decode or Reset, which use the context unchecked. Decode passes each frame
 * to the subclass's Convert, and calls its Finish once the codec is drained.
 */
#include "platform/wmf/StreamDecoder.h"

namespace platform::wmf {

namespace {

constexpr AVCodecID kWindowsMediaCodecs[] = {
    AV_CODEC_ID_WMV1,  AV_CODEC_ID_WMV2,  AV_CODEC_ID_WMV3,   AV_CODEC_ID_VC1,         AV_CODEC_ID_MSMPEG4V3,
    AV_CODEC_ID_WMAV1, AV_CODEC_ID_WMAV2, AV_CODEC_ID_WMAPRO, AV_CODEC_ID_WMALOSSLESS, AV_CODEC_ID_WMAVOICE,
};

}  // namespace

bool IsWindowsMediaCodec(AVCodecID codec) {
  for (AVCodecID known : kWindowsMediaCodecs)
    if (known == codec) return true;
  return false;
}

StreamDecoder::~StreamDecoder() = default;

HRESULT StreamDecoder::OpenCodec(const AVCodecParameters& parameters, AVRational timeBase) {
  if (!IsWindowsMediaCodec(parameters.codec_id)) return E_FAIL;
  const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
  if (!codec) return E_FAIL;
  context_.reset(avcodec_alloc_context3(codec));
  if (!context_) return E_OUTOFMEMORY;
  if (avcodec_parameters_to_context(context_.get(), &parameters) < 0) return E_FAIL;
  // With a single thread, libavcodec does not delay frames for frame threading.
  context_->thread_count = 1;
  if (avcodec_open2(context_.get(), codec, nullptr) < 0) return E_FAIL;
  timeBase_ = timeBase;
  return S_OK;
}

// With a 1/1000 time base, time stamp 40 becomes 400,000.
LONGLONG StreamDecoder::Units(std::int64_t timestamp) const {
  return av_rescale_q(timestamp, timeBase_, AVRational{1, 10'000'000});
}

// The flush also lets a codec that was drained to its end accept packets again.
void StreamDecoder::Reset() { avcodec_flush_buffers(context_.get()); }

HRESULT StreamDecoder::Decode(const AVPacket* packet, std::deque<OutputSample>& samples) {
  // An error on the null packet is ignored, so the loop below still reaches the end of the stream
  // and Finish.
  if (avcodec_send_packet(context_.get(), packet) < 0 && packet) return S_OK;
  struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
  };
  const std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  if (!frame) return E_OUTOFMEMORY;
  // One packet may yield no frame or several, so frames are taken until the codec asks for more
  // input.
  for (;;) {
    const int received = avcodec_receive_frame(context_.get(), frame.get());
    if (received == AVERROR(EAGAIN)) return S_OK;
    if (received == AVERROR_EOF) return Finish(samples);
    if (received < 0) return S_OK;  // a damaged frame: the next packet may decode
    const HRESULT hr = Convert(*frame, samples);
    av_frame_unref(frame.get());
    if (FAILED(hr)) return hr;
  }
}

}  // namespace platform::wmf
