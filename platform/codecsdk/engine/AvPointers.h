/*
 * Deleters that let unique_ptr release packets and frames through FFmpeg's own free functions.
 */
#pragma once
// Owning pointers for FFmpeg's packets and frames.

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
}

#include <memory>

namespace platform::codecsdk {

struct AvPacketFree {
  // FFmpeg wants the pointer's address and nulls it, here only the parameter's copy.
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct AvFrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFree>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;

}  // namespace platform::codecsdk
