/*
 * Wraps one libavcodec decoder so that a single call takes a stored frame and returns its picture.
 * Open must succeed first, because Decode uses the context, packet and frame without checking
 * them. The picture is not copied: its planes point into frame_, which the next Decode call or the
 * destructor releases.
 */
#include "RovaReader/avi/AviCodecSession.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "RovaVideoInfo.h"

AviCodecSession::~AviCodecSession() {
  // Each of these calls accepts a null object, so a session that was never opened, or whose Open
  // stopped halfway, needs no special case.
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&context_);
}

bool AviCodecSession::Open(int codecId, UINT codecTag, INT width, INT height, INT bitsPerPixel) {
  const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
  if (!codec) return false;
  context_ = avcodec_alloc_context3(codec);
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (!context_ || !packet_ || !frame_) return false;
  // These fields must be set before avcodec_open2, since a decoder may read them while it
  // initialises.
  context_->codec_tag = codecTag;
  context_->width = width;
  context_->height = height;
  context_->bits_per_coded_sample = bitsPerPixel;
  // One frame in, its picture out: no frame threads holding pictures back.
  context_->thread_count = 1;
  return avcodec_open2(context_, codec, nullptr) >= 0;
}

int AviCodecSession::Decode(const BYTE* data, INT length, SoftwarePicture* picture) {
  av_frame_unref(frame_);
  // libavcodec reads up to its padding past the end of a packet.
  int ret = av_new_packet(packet_, length);
  if (ret < 0) return ret;
  std::copy(data, data + length, packet_->data);
  ret = avcodec_send_packet(context_, packet_);
  // Released whether or not the send worked; the decoder holds its own reference to data it still
  // needs.
  av_packet_unref(packet_);
  if (ret < 0) return ret;
  // A decoder that wants more input answers AVERROR(EAGAIN), which is negative and so reaches the
  // caller as an error.
  ret = avcodec_receive_frame(context_, frame_);
  if (ret < 0) return ret;
  // An unmapped pixel format sets sourceFourCC to 0 while Decode still returns 0, so success alone
  // does not mean the picture can be converted.
  picture->sourceFourCC = SourceFourCCOfPixelFormat(frame_->format, &picture->fullRange);
  picture->width = frame_->width;
  picture->height = frame_->height;
  for (int k = 0; k < 3; ++k) {
    picture->plane[k] = frame_->data[k];
    picture->stride[k] = frame_->linesize[k];
  }
  return 0;
}

UINT SourceFourCCOfPixelFormat(int pixelFormat, bool* fullRange) {
  *fullRange = false;
  switch (pixelFormat) {
    // The YUVJ formats share the layout of their YUV counterparts and differ only in using the
    // full value range, hence the same FourCC with the flag set.
    case AV_PIX_FMT_YUVJ420P:
      *fullRange = true;
      return VideoFourCC_I420;
    case AV_PIX_FMT_YUV420P:
      return VideoFourCC_I420;
    case AV_PIX_FMT_YUVJ422P:
      *fullRange = true;
      return VideoFourCC_I422;
    case AV_PIX_FMT_YUV422P:
      return VideoFourCC_I422;
    case AV_PIX_FMT_YUVJ444P:
      *fullRange = true;
      return VideoFourCC_I444;
    case AV_PIX_FMT_YUV444P:
      return VideoFourCC_I444;
    case AV_PIX_FMT_YUV411P:
      return RovaFourCC("411P");
    case AV_PIX_FMT_YUV422P10LE:
      return VideoFourCC_W210;
    case AV_PIX_FMT_YUV422P16LE:
      return VideoFourCC_W216;
    case AV_PIX_FMT_YUV444P16LE:
      return VideoFourCC_W416;
    case AV_PIX_FMT_BGR24:
      return VideoFourCC_BGR3;
    case AV_PIX_FMT_BGRA:
      return VideoFourCC_BGRA;
    default:
      return 0;
  }
}
