/*
 * Encodes system-memory pictures with libavcodec and hands the packets to a multiplexer.
 * CreateLibavVideoEncoder picks a row of kChoices, and Init checks the source record and lets
 * Prepare open the codec. From then on SetVideoFrame converts a picture into the shared picture_
 * and gives it to Send, which collects the finished packets in packet_ and passes each through
 * Push. Flush drains the encoder and must come before Close, or pictures still held inside are
 * lost. A null context_ marks the encoder as closed until Reopen.
 */
#include "support/LibavVideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <memory>

#include "TeskEncodeResult.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

constexpr INT64 kTicksPerSecond = 27000000;

struct CodecChoice {
  TeskCodecType type;
  const char* encoder;
  AVPixelFormat format;
};

constexpr CodecChoice kChoices[] = {
    {TeskCodec_H264, "libx264", AV_PIX_FMT_YUV420P},      {TeskCodec_Hevc, "libx265", AV_PIX_FMT_YUV420P},
    {TeskCodec_Av1, "libsvtav1", AV_PIX_FMT_YUV420P},     {TeskCodec_Mpeg2Video, "mpeg2video", AV_PIX_FMT_YUV420P},
    {TeskCodec_MotionJpeg, "mjpeg", AV_PIX_FMT_YUVJ420P}, {TeskCodec_GrassValleyDv, "dvvideo", AV_PIX_FMT_YUV420P},
    {TeskCodec_Vp9, "libvpx-vp9", AV_PIX_FMT_YUV420P},
};

// The libav free functions for contexts, frames and packets take the address of a pointer and set
// it to null; here that is the operator's own parameter. sws_freeContext takes the pointer itself.
struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFree {
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

class LibavVideoEncoder final : public platform::ComObject<ITeskVideoEncoder> {
 public:
  LibavVideoEncoder(ITeskLogger* logger, IRovaVideoInfo* source, const CodecChoice& choice, INT bitrate)
      : logger_(logger), source_(source), choice_(choice), bitrate_(bitrate) {}

  HRESULT Init() {
    const UINT fourCC = source_->GetFourCC();
    if (fourCC != VideoFourCC_NV12 && fourCC != VideoFourCC_I420) return TESK_E_INVALID_PARAMETER;
    rateNumerator_ = RovaPairFirst(source_->GetFrameRate());
    rateDenominator_ = RovaPairSecond(source_->GetFrameRate());
    // Both are divisors later, the denominator in SetVideoFrame and the numerator in Push, so zero
    // must not get past here.
    if (rateNumerator_ <= 0 || rateDenominator_ <= 0) return TESK_E_INVALID_PARAMETER;
    return Prepare();
  }

  // May be null: Push then drops the packets and reports success.
  HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept override {
    multiplexer_ = ComPtr<ITeskMultiplexer>(multiplexer);
    return S_OK;
  }
  TeskCodecType GetCodecType() noexcept override { return choice_.type; }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override {
    if (!out) return E_POINTER;
    source_.CopyTo(out);
    return S_OK;
  }
  INT GetBitrate() noexcept override { return bitrate_; }
  // Opens nothing, since Init has already done so through Prepare; it fails after Close until
  // Reopen succeeds.
  HRESULT Open() noexcept override { return context_ ? S_OK : TESK_E_INVALID_PARAMETER; }

  // Frames must have the size and pixel format of the source record, because the scaler was set up
  // from it.
  HRESULT SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT) noexcept override {
    const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
    if (!memory || !context_) return TESK_E_INVALID_PARAMETER;
    const uint8_t* planes[3] = {};
    int strides[3] = {};
    for (INT plane = 0; plane < memory->GetPlaneCount() && plane < 3; ++plane) {
      BYTE* pointer = nullptr;
      INT stride = 0;
      if (FAILED(memory->GetPlanePointer(plane, &pointer)) ||
          FAILED(memory->GetPlaneLayout(plane, nullptr, &stride, nullptr)))
        return TESK_E_INVALID_PARAMETER;
      planes[plane] = pointer;
      strides[plane] = stride;
    }
    // The encoder may still hold a reference to the previous picture. This call then moves
    // picture_ to a buffer of its own, so the conversion below does not overwrite pixels waiting
    // to be encoded.
    if (av_frame_make_writable(picture_.get()) < 0) return E_OUTOFMEMORY;
    sws_scale(scaler_.get(), planes, strides, 0, context_->height, picture_->data, picture_->linesize);
    // Ticks become a picture number, rounded down: at 30000/1001, time 900900 gives 900900 * 30000
    // / (1001 * 27000000) = 1.
    picture_->pts = time * rateNumerator_ / (rateDenominator_ * kTicksPerSecond);
    return Send(picture_.get());
  }

  // Once drained, the encoder takes no more pictures until Reopen.
  HRESULT Flush() noexcept override { return context_ ? Send(nullptr) : S_OK; }
  HRESULT Close() noexcept override {
    context_.reset();
    return S_OK;
  }
  HRESULT Reopen() noexcept override {
    Close();
    return Prepare();
  }

 private:
  // Builds the context in a local and moves it to context_ only as the last step, so a failure on
  // the way leaves the encoder closed instead of half set up.
  HRESULT Prepare() {
    const AVCodec* codec = avcodec_find_encoder_by_name(choice_.encoder);
    if (!codec) return TESK_E_LIBRARY_NOT_FOUND;
    std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(codec));
    if (!context) return E_OUTOFMEMORY;
    context->width = source_->GetWidth();
    context->height = source_->GetHeight();
    context->pix_fmt = choice_.format;
    // DV at 525 lines (NTSC) is 4:1:1 only.
    if (choice_.type == TeskCodec_GrassValleyDv && context->height == 480) context->pix_fmt = AV_PIX_FMT_YUV411P;
    // The inverse of the frame rate, so a time stamp of 1 is one picture.
    context->time_base = AVRational{static_cast<int>(rateDenominator_), static_cast<int>(rateNumerator_)};
    context->framerate = AVRational{static_cast<int>(rateNumerator_), static_cast<int>(rateDenominator_)};
    context->bit_rate = bitrate_;
    context->gop_size = 12;
    // The fastest settings: tests and benchmarks measure what lies around the encoder.
    if (choice_.type == TeskCodec_H264) av_opt_set(context->priv_data, "preset", "ultrafast", 0);
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
      if (logger_) logger_->ErrorLog(L"avcodec_open2() failed");
      return TESK_E_VIDEO_PARAMETER;
    }
    picture_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!picture_ || !packet_) return E_OUTOFMEMORY;
    // av_frame_get_buffer sizes its allocation from these three fields, so they are set first.
    picture_->format = context->pix_fmt;
    picture_->width = context->width;
    picture_->height = context->height;
    if (av_frame_get_buffer(picture_.get(), 0) < 0) return E_OUTOFMEMORY;
    const AVPixelFormat input = source_->GetFourCC() == VideoFourCC_NV12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
    // Width and height are the same on both sides; only the pixel format changes.
    scaler_.reset(sws_getContext(context->width, context->height, input, context->width, context->height,
                                 context->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr));
    if (!scaler_) return E_OUTOFMEMORY;
    context_ = std::move(context);
    return S_OK;
  }

  // Sends a picture (null drains) and pushes every packet that comes out.
  HRESULT Send(AVFrame* picture) {
    if (avcodec_send_frame(context_.get(), picture) < 0) return TESK_E_ENCODER_RESOURCES;
    for (;;) {
      const int received = avcodec_receive_packet(context_.get(), packet_.get());
      // EAGAIN means the encoder wants another picture first, EOF that draining is complete;
      // neither is an error.
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
      if (received < 0) return TESK_E_ENCODER_RESOURCES;
      const HRESULT hr = Push();
      // Releases the data Push handed over, also when it failed, so the multiplexer can use the
      // pointer only during its call.
      av_packet_unref(packet_.get());
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  HRESULT Push() {
    if (!multiplexer_) return S_OK;
    // The reverse of the conversion in SetVideoFrame: picture 3 at 25/1 is 3 * 27000000 / 25 =
    // 3240000 ticks.
    const INT64 time = packet_->pts * rateDenominator_ * kTicksPerSecond / rateNumerator_;
    const INT64 decodeTime = packet_->dts * rateDenominator_ * kTicksPerSecond / rateNumerator_;
    const auto length = static_cast<UINT>(packet_->size);
    if (const auto typed = platform::QueryAs<ITeskMultiplexer3>(multiplexer_.Get())) {
      const INT kind = (packet_->flags & AV_PKT_FLAG_KEY) ? TeskPicture_Intra : TeskPicture_Unknown;
      return typed->SetVideoEsBuffer(0, time, decodeTime, kind, packet_->data, length);
    }
    return multiplexer_->SetVideoEsBuffer(0, time, packet_->data, length);
  }

  const ComPtr<ITeskLogger> logger_;
  const ComPtr<IRovaVideoInfo> source_;
  const CodecChoice choice_;
  const INT bitrate_;
  INT64 rateNumerator_ = 0;
  INT64 rateDenominator_ = 0;
  ComPtr<ITeskMultiplexer> multiplexer_;
  std::unique_ptr<AVCodecContext, CodecContextFree> context_;
  std::unique_ptr<AVFrame, FrameFree> picture_;
  std::unique_ptr<AVPacket, PacketFree> packet_;
  std::unique_ptr<SwsContext, ScalerFree> scaler_;
};

}  // namespace

HRESULT CreateLibavVideoEncoder(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* source,
                                TeskCodecType codec, INT bitrate) {
  // Applies to libav logging in the whole process, not just to this encoder.
  av_log_set_level(AV_LOG_ERROR);
  if (!source) return TESK_E_INVALID_PARAMETER;
  for (const CodecChoice& choice : kChoices)
    if (choice.type == codec)
      return platform::CreateComObject<LibavVideoEncoder, ITeskVideoEncoder>(
          out, [](LibavVideoEncoder& encoder) { return encoder.Init(); }, logger, source, choice, bitrate);
  return TESK_E_INVALID_PARAMETER;
}
