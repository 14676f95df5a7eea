#pragma once
// A benchmark peer's plain libavformat/libavcodec reading of a file's video
// stream: the demuxer and a decoder with as many threads as ours decode with.

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/codecsdk/engine/VideoDecoderStream.h"

namespace bench {

// The owners' deleters.
namespace libav {
struct FormatCloser {
  void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecFreer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
}  // namespace libav

// The file's video stream and its decoder with as many threads as ours.
class LibavStreamDecoder {
 public:
  bool Open(const std::string& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    format_.reset(format);
    if (avformat_find_stream_info(format, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_ < 0) return false;
    context_.reset(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(context_.get(), format->streams[stream_]->codecpar);
    context_->thread_count = platform::codecsdk::DecodeThreadCount();
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    return avcodec_open2(context_.get(), codec, nullptr) >= 0;
  }

  // The next picture in presentation order, or null at the end.
  const AVFrame* Next() {
    for (;;) {
      const int received = avcodec_receive_frame(context_.get(), frame_.get());
      if (received == 0) return frame_.get();
      if (received == AVERROR_EOF) return nullptr;
      const int read = av_read_frame(format_.get(), packet_.get());
      if (read < 0) {
        avcodec_send_packet(context_.get(), nullptr);
        continue;
      }
      if (packet_->stream_index == stream_) avcodec_send_packet(context_.get(), packet_.get());
      av_packet_unref(packet_.get());
    }
  }

 protected:
  std::unique_ptr<AVFormatContext, libav::FormatCloser> format_;
  std::unique_ptr<AVCodecContext, libav::CodecFreer> context_;
  std::unique_ptr<AVPacket, libav::PacketFreer> packet_;
  std::unique_ptr<AVFrame, libav::FrameFreer> frame_;
  int stream_ = -1;
};

}  // namespace bench
