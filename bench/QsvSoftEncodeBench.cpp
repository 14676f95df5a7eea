// Encodes 20 s of 1080p NV12 testsrc2 (500 pictures at 25 fps) through the
// Quick Sync H.264 back end on the soft implementation, beside libavcodec's
// libx264 called directly on the same pictures with the settings the soft
// implementation derives from the back end's (preset "faster" for quality
// level 4, High profile level 4.1, 8 Mbit/s CBR with its HRD buffer, GOP 15
// with two B pictures, closed), in the same run; reports pictures per
// second and the ratio of the times (ours / peer, target at most 1.1),
// medians of alternating rounds with their spread.

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "BenchTable.h"
#include "RovaTool.h"
#include "TeskEncEngine/qsv/CQSVAvcEncoder.h"
#include "TestsrcEncodeBench.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPictures = 500;
constexpr int kDistinct = 25;
constexpr int kRounds = 3;
constexpr double kTargetRatio = 1.1;

// Our back end with those settings.
HRESULT CreateOurs(IRovaVideoInfo* format, ITeskVideoEncoder** encoder) {
  TeskAvcEncodeParam settings{};
  settings.RateControlMode = 0;
  settings.Bitrate = 8000000;
  settings.Profile = 100;
  settings.Level = 41;
  settings.EncodeQuality = 4;
  settings.BitDepth = 8;
  return CQSVAvcEncoder::CreateInstance(encoder, nullptr, format, &settings);
}

// The same work on libavcodec's libx264 directly.
double Peer(const std::vector<std::vector<BYTE>>& pictures) {
  std::vector<std::vector<BYTE>> packets;
  const double ms = bench::TimedMs([&] {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = kWidth;
    context->height = kHeight;
    context->pix_fmt = AV_PIX_FMT_NV12;
    context->time_base = {1, 25};
    context->framerate = {25, 1};
    context->gop_size = 15;
    context->max_b_frames = 2;
    context->flags |= AV_CODEC_FLAG_CLOSED_GOP;
    context->bit_rate = context->rc_max_rate = context->rc_min_rate = 8000000;
    context->rc_buffer_size = 8000000;
    context->rc_initial_buffer_occupancy = 4000000;
    context->level = 41;
    av_opt_set(context->priv_data, "preset", "faster", 0);
    av_opt_set(context->priv_data, "profile", "high", 0);
    av_opt_set(context->priv_data, "nal-hrd", "cbr", 0);
    if (avcodec_open2(context, codec, nullptr) < 0) return;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    const auto drain = [&] {
      while (avcodec_receive_packet(context, packet) == 0) {
        packets.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet);
      }
    };
    for (int i = 0; i < kPictures; ++i) {
      frame->format = AV_PIX_FMT_NV12;
      frame->width = kWidth;
      frame->height = kHeight;
      av_frame_get_buffer(frame, 0);
      const BYTE* source = pictures[i % pictures.size()].data();
      for (int y = 0; y < kHeight; ++y)
        std::copy_n(source + y * kWidth, kWidth, frame->data[0] + y * frame->linesize[0]);
      for (int y = 0; y < kHeight / 2; ++y)
        std::copy_n(source + (kHeight + y) * kWidth, kWidth, frame->data[1] + y * frame->linesize[1]);
      frame->pts = i;
      avcodec_send_frame(context, frame);
      av_frame_unref(frame);
      drain();
    }
    avcodec_send_frame(context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
  });
  return packets.size() == kPictures ? ms : -1;
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  const bench::TestsrcEncode setup{.width = kWidth,
                                   .height = kHeight,
                                   .rate = 25,
                                   .distinct = kDistinct,
                                   .pictures = kPictures,
                                   .rounds = kRounds,
                                   .targetRatio = kTargetRatio,
                                   .row = "1080p H.264 CBR 8 Mbit/s, 500 pictures",
                                   .peerName = "libavcodec libx264 direct"};
  return bench::RunTestsrcEncode(setup, CreateOurs, Peer);
}
