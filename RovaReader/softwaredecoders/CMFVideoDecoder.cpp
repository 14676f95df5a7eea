/*
 * Decodes MPEG-4 and Motion JPEG through libavcodec's send and receive calls, behind the steps the
 * software decoder base class asks for. The base class's thread sends one compressed packet, takes
 * pictures until none is left, and releases each after it was converted. A packet refused in
 * between stays in packet_ and is sent again on a later round. One packet and one frame are reused
 * throughout, so a picture's plane pointers hold only until ReleasePicture.
 */
#include "RovaReader/softwaredecoders/CMFVideoDecoder.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "RovaFileReader.h"

// The J formats share the layout of their plain counterparts and differ in the full-range flag, so
// they fall through: YUVJ422P gives I422 as source, YUY2 as recorded type, chroma format 2 and
// full range. An unlisted format records NV12 and leaves the source FourCC at its default.
SoftwarePicture MFPictureFormat(int pixelFormat) {
  SoftwarePicture picture;
  switch (pixelFormat) {
    case AV_PIX_FMT_YUVJ420P:
      picture.fullRange = true;
      [[fallthrough]];
    case AV_PIX_FMT_YUV420P:
      picture.sourceFourCC = VideoFourCC_I420;
      picture.infoFourCC = RovaFourCC("IYUV");
      break;
    case AV_PIX_FMT_YUVJ422P:
      picture.fullRange = true;
      [[fallthrough]];
    case AV_PIX_FMT_YUV422P:
      picture.sourceFourCC = RovaFourCC("I422");
      picture.infoFourCC = VideoFourCC_YUY2;
      picture.colourFormat = 2;
      break;
    case AV_PIX_FMT_YUVJ444P:
      picture.fullRange = true;
      [[fallthrough]];
    case AV_PIX_FMT_YUV444P:
      picture.sourceFourCC = RovaFourCC("I444");
      picture.infoFourCC = VideoFourCC_YUY2;
      picture.colourFormat = 3;
      break;
    default:
      picture.infoFourCC = VideoFourCC_NV12;
  }
  return picture;
}

HRESULT CMFVideoDecoder::CreateInstance(IMCLLVideoDecoder** out, INT formatCode,
                                        const platform::codecsdk::McVideoFormat* format, UINT, INT,
                                        IMCLLDemuxerCallback* source, IRovaLogger* logger) {
  return CreateSoftwareVideoDecoder<CMFVideoDecoder>(out, format, source, logger, L"CMFVideoDecoder", formatCode);
}

CMFVideoDecoder::CMFVideoDecoder(INT formatCode, IMCLLDemuxerCallback* source, IRovaLogger* logger)
    : CSoftwareVideoDecoderBase(L"CMFVideoDecoder", L"Media Foundation DecodeThread", formatCode, source, logger),
      formatCode_(formatCode) {}

CMFVideoDecoder::~CMFVideoDecoder() {
  // The thread must end before anything is freed, since it uses all three objects and calls this
  // class's overrides. The base destructor would stop it too late.
  StopDecodeThread();
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&context_);
}

HRESULT CMFVideoDecoder::OpenDecoder() {
  log_.Info(L"CreateDecoder()");
  AVCodecID id = AV_CODEC_ID_NONE;
  if (formatCode_ == RovaVideo_Mpeg4) {
    id = AV_CODEC_ID_MPEG4;
  } else if (formatCode_ == RovaVideo_MotionJpeg) {
    id = AV_CODEC_ID_MJPEG;
  }
  const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
  if (!codec) {
    log_.Error(L"MFTEnumEx() return success. but found codec count is 0");
    return ROVA_E_NOT_SUPPORTED;
  }
  // The context stays local until it has been opened, so HasDecoder() keeps answering false after
  // a failure. The packet and frame are members already and are freed by the destructor.
  AVCodecContext* context = avcodec_alloc_context3(codec);
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (!context || !packet_ || !frame_) {
    avcodec_free_context(&context);
    return E_OUTOFMEMORY;
  }
  context->width = videoInfo_->GetWidth();
  context->height = videoInfo_->GetHeight();
  if (avcodec_open2(context, codec, nullptr) < 0) {
    log_.Error(L"avcodec_open2() failed");
    avcodec_free_context(&context);
    return ROVA_E_NOT_SUPPORTED;
  }
  context_ = context;
  return S_OK;
}

HRESULT CMFVideoDecoder::SendPacket(const std::uint8_t* data, std::uint32_t size, std::int64_t time) {
  // A size of zero marks the end of the stream; libavcodec takes a null packet as the order to
  // give out its remaining pictures.
  if (size == 0) {
    heldIsEnd_ = true;
    return Send(nullptr);
  }
  av_packet_unref(packet_);
  if (av_new_packet(packet_, static_cast<int>(size)) < 0) return E_OUTOFMEMORY;
  // The bytes are copied because a refused packet must outlive this call, and with it the caller's
  // sample.
  std::copy(data, data + size, packet_->data);
  packet_->pts = time;
  heldIsEnd_ = false;
  return Send(packet_);
}

HRESULT CMFVideoDecoder::ResendHeldData() { return Send(heldIsEnd_ ? nullptr : packet_); }

// libavcodec refuses input (EAGAIN) while pictures wait to be taken; the
// packet is kept and sent again once they were.
HRESULT CMFVideoDecoder::Send(const AVPacket* packet) {
  const int ret = avcodec_send_packet(context_, packet);
  holding_ = ret == AVERROR(EAGAIN);
  // A second end of the stream is refused with EOF: the pictures are out.
  if (ret < 0 && !holding_ && ret != AVERROR_EOF) log_.Warn(L"ProcessInput() failed : %d", ret);
  // A packet the decoder rejects is logged but does not fail the request; the thread goes on with
  // the next sample.
  return S_OK;
}

HRESULT CMFVideoDecoder::TakePicture(SoftwarePicture* out) {
  const int ret = avcodec_receive_frame(context_, frame_);
  // Both cases mean no picture for now: more input is needed, or all have been given out.
  if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return S_FALSE;
  if (ret < 0) {
    log_.Error(L"ProcessOutput() failed : %d", ret);
    return ROVA_E_NO_DECODER_OUTPUT;
  }
  *out = MFPictureFormat(frame_->format);
  out->width = frame_->width;
  out->height = frame_->height;
  for (int k = 0; k < 3; ++k) {
    out->plane[k] = frame_->data[k];
    out->stride[k] = frame_->linesize[k];
  }
  // A picture without a timestamp is reported at time 0.
  out->time = frame_->pts == AV_NOPTS_VALUE ? 0 : frame_->pts;
  return S_OK;
}

void CMFVideoDecoder::ReleasePicture() { av_frame_unref(frame_); }

void CMFVideoDecoder::FlushDecoder() {
  // A held packet belongs to the position before the flush; clearing the flag makes the thread
  // read a new sample instead.
  holding_ = false;
  av_packet_unref(packet_);
  avcodec_flush_buffers(context_);
}
