// 600 s of 48 kHz 16-bit stereo PCM encoded to AAC at 128 kbit/s: through
// the encode engine's AAC encoder (the codec-SDK stand-in with its ADTS
// frames, FIFO buffer streams and the hook that hands each frame to a
// multiplexer that only counts) and through libavcodec's "aac" called
// directly with the same 1,024-sample frames converted the same way.
// Figures in seconds of audio encoded per second; target ratio at least
// 0.95 (ours over the peer's), medians of alternating rounds with their
// spread.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "PcmEncodeRun.h"
#include "TeskEncEngine/aac/CMcAacEncoder.h"

namespace {

using bench::kPcmRate;

constexpr int kSeconds = 600;
constexpr int kBitrate = 128000;
constexpr int kRounds = 3;
constexpr double kTargetRatio = 0.95;

double OursMs(const std::vector<BYTE>& pcm) {
  const auto format = bench::Stereo48k();
  TeskAacEncodeParam param;
  param.Bitrate = kBitrate;
  return bench::PcmEncoderMs(
      pcm, [&](ITeskAudioEncoder** out) { return CMcAacEncoder::CreateInstance(out, nullptr, format.Get(), &param); });
}

// Takes every packet that is ready. EAGAIN means the encoder wants more input and EOF that it is
// fully flushed; both are normal ends, so any other negative code is what makes this return false.
bool Drain(AVCodecContext* context, AVPacket* packet, std::uint64_t& bytes) {
  for (;;) {
    const int received = avcodec_receive_packet(context, packet);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return false;
    bytes += static_cast<std::uint64_t>(packet->size);
    av_packet_unref(packet);
  }
}

double PeerMs(const std::vector<BYTE>& pcm) {
  bool failed = false;
  std::uint64_t bytes = 0;
  const double ms = bench::TimedMs([&] {
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = kPcmRate;
    context->time_base = {1, kPcmRate};
    context->bit_rate = kBitrate;
    context->profile = FF_PROFILE_AAC_LOW;
    av_channel_layout_default(&context->ch_layout, 2);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    failed = avcodec_open2(context, codec, nullptr) < 0;
    if (!failed) {
      frame->format = AV_SAMPLE_FMT_FLTP;
      frame->sample_rate = kPcmRate;
      frame->nb_samples = context->frame_size;
      av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
      failed = av_frame_get_buffer(frame, 0) < 0;
    }
    const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.data());
    const std::size_t frames = pcm.size() / 4;
    for (std::size_t at = 0; at < frames && !failed; at += static_cast<std::size_t>(context->frame_size)) {
      const int count =
          static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(context->frame_size), frames - at));
      av_frame_make_writable(frame);
      frame->nb_samples = count;
      for (int channel = 0; channel < 2; ++channel) {
        auto* plane = reinterpret_cast<float*>(frame->extended_data[channel]);
        for (int i = 0; i < count; ++i)
          plane[i] =
              static_cast<float>(samples[(at + static_cast<std::size_t>(i)) * 2 + static_cast<std::size_t>(channel)]) /
              32768.0f;
      }
      frame->pts = static_cast<std::int64_t>(at);
      failed = avcodec_send_frame(context, frame) < 0 || !Drain(context, packet, bytes);
    }
    failed = failed || avcodec_send_frame(context, nullptr) < 0 || !Drain(context, packet, bytes);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
  });
  return failed || bytes == 0 ? -1 : ms;
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  const auto pcm = bench::StereoTones(kSeconds);
  std::printf("%d s of 48 kHz stereo PCM to AAC LC at %d bit/s; target ratio %.2f\n", kSeconds, kBitrate, kTargetRatio);
  const bench::RoundsTable table("s/s", kRounds, 24);
  const bench::Rounds rounds = bench::Alternate(
      kRounds, [&] { return OursMs(pcm); }, [&] { return PeerMs(pcm); });
  const bench::Rounds rates = rounds.PerSecond(kSeconds);
  const bool met = !rounds.Failed() && rates.Ratio().median >= kTargetRatio;
  table.Row("stereo PCM to AAC", rates, "libavcodec aac", met ? "target met" : "target MISSED");
  return rounds.Failed() ? 1 : 0;
}
