// 600 s of 48 kHz 16-bit stereo PCM encoded to AAC at 128 kbit/s: through
// the encode engine's AAC encoder (the codec-SDK stand-in with its ADTS
// frames, FIFO buffer streams and the hook that hands each frame to a
// multiplexer that only counts) and through libavcodec's "aac" called
// directly with the same 1,024-sample frames converted the same way.
// Figures in seconds of audio encoded per second; target ratio at least
// 0.95 (ours over the peer's), medians of alternating rounds with their
// spread.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "RovaAudio.h"
#include "RovaTool.h"
#include "TeskEncEngine/aac/CMcAacEncoder.h"
#include "TeskMultiplexer.h"
#include "platform/com/ComObject.h"

namespace {

constexpr int kRate = 48000;
constexpr int kSeconds = 600;
constexpr int kBitrate = 128000;
constexpr int kBlockSamples = 4800;  // the 100 ms blocks the encode operator hands over
constexpr int kRounds = 3;
constexpr double kTargetRatio = 0.95;

std::vector<std::int16_t> Tones() {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(kRate) * kSeconds * 2);
  for (std::size_t i = 0; i < samples.size() / 2; ++i) {
    const double t = static_cast<double>(i) / kRate;
    samples[2 * i] =
        static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * t) + 2000 * std::sin(2 * M_PI * 3100 * t));
    samples[2 * i + 1] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 660 * t));
  }
  return samples;
}

// Counts the audio bytes handed to it.
class CountingMultiplexer final : public platform::ComObject<ITeskMultiplexer> {
 public:
  std::uint64_t bytes = 0;
  HRESULT Open(ITeskVideoEncoder*, ITeskAudioEncoder*) noexcept override { return S_OK; }
  HRESULT SetVideoEsBuffer(INT, INT64, const BYTE*, UINT) noexcept override { return S_OK; }
  HRESULT SetAudioEsBuffer(INT, INT64, const BYTE*, UINT length) noexcept override {
    bytes += length;
    return S_OK;
  }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT Abandon() noexcept override { return S_OK; }
  HRESULT ResetForSplit() noexcept override { return S_OK; }
  HRESULT GetMuxErrorStatus() noexcept override { return S_OK; }
  INT64 GetCurrentOutputFileSize() noexcept override { return 0; }
  UINT GetCurrentOutputDurationSec() noexcept override { return 0; }
  HRESULT GetCurrentOutputFilePath(const wchar_t**) noexcept override { return E_NOTIMPL; }
  INT64 GetResultOutputFileCount() noexcept override { return 0; }
  HRESULT GetResultOutputFilePath(INT, const wchar_t**) noexcept override { return E_NOTIMPL; }
};

double OursMs(const std::vector<std::int16_t>& pcm) {
  platform::ComPtr<IRovaAudioInfo> format;
  CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr);
  format->SetSamplesPerSec(kRate);
  format->SetBitsPerSample(16);
  format->SetChannels(2);
  TeskAacEncodeParam param;
  param.Bitrate = kBitrate;
  bool failed = false;
  const platform::ComPtr<CountingMultiplexer> multiplexer(new CountingMultiplexer);
  const double ms = bench::TimedMs([&] {
    platform::ComPtr<ITeskAudioEncoder> encoder;
    if (FAILED(CMcAacEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &param))) {
      failed = true;
      return;
    }
    bench::Require(encoder->SetMultiplexer(multiplexer.Get()), "SetMultiplexer");
    const auto* bytes = reinterpret_cast<const BYTE*>(pcm.data());
    const std::size_t block = kBlockSamples * 4;
    const std::size_t total = pcm.size() * 2;
    for (std::size_t at = 0; at < total && !failed; at += block)
      failed = FAILED(encoder->SetAudioBuffer(0, bytes + at, static_cast<UINT>(std::min(block, total - at))));
    failed = failed || FAILED(encoder->Flush());
  });
  return failed || multiplexer->bytes == 0 ? -1 : ms;
}

bool Drain(AVCodecContext* context, AVPacket* packet, std::uint64_t& bytes) {
  for (;;) {
    const int received = avcodec_receive_packet(context, packet);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return false;
    bytes += static_cast<std::uint64_t>(packet->size);
    av_packet_unref(packet);
  }
}

double PeerMs(const std::vector<std::int16_t>& pcm) {
  bool failed = false;
  std::uint64_t bytes = 0;
  const double ms = bench::TimedMs([&] {
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = kRate;
    context->time_base = {1, kRate};
    context->bit_rate = kBitrate;
    context->profile = FF_PROFILE_AAC_LOW;
    av_channel_layout_default(&context->ch_layout, 2);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    failed = avcodec_open2(context, codec, nullptr) < 0;
    if (!failed) {
      frame->format = AV_SAMPLE_FMT_FLTP;
      frame->sample_rate = kRate;
      frame->nb_samples = context->frame_size;
      av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
      failed = av_frame_get_buffer(frame, 0) < 0;
    }
    const std::size_t frames = pcm.size() / 2;
    for (std::size_t at = 0; at < frames && !failed; at += static_cast<std::size_t>(context->frame_size)) {
      const int count =
          static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(context->frame_size), frames - at));
      av_frame_make_writable(frame);
      frame->nb_samples = count;
      for (int channel = 0; channel < 2; ++channel) {
        auto* plane = reinterpret_cast<float*>(frame->extended_data[channel]);
        for (int i = 0; i < count; ++i)
          plane[i] =
              static_cast<float>(pcm[(at + static_cast<std::size_t>(i)) * 2 + static_cast<std::size_t>(channel)]) /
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
  const auto pcm = Tones();
  std::printf("%d s of 48 kHz stereo PCM to AAC LC at %d bit/s; target ratio %.2f\n", kSeconds, kBitrate, kTargetRatio);
  const bench::RoundsTable table("s/s", kRounds, 24);
  const bench::Rounds rounds = bench::Alternate(
      kRounds, [&] { return OursMs(pcm); }, [&] { return PeerMs(pcm); });
  const bench::Rounds rates = rounds.PerSecond(kSeconds);
  const bool met = !rounds.Failed() && rates.Ratio().median >= kTargetRatio;
  table.Row("stereo PCM to AAC", rates, "libavcodec aac", met ? "target met" : "target MISSED");
  return rounds.Failed() ? 1 : 0;
}
