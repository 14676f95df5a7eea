// 600 s of 48 kHz stereo MP2 transcoded to AAC LC at 128 kbit/s: through the
// remux engine's CAacTranscodeAudioStream (the codec-SDK stand-ins' MPEG
// audio decoder and AAC encoder, units handed over through the stream's
// write face to a multiplexer that only counts) and through libavcodec's
// "mp2" decoder and "aac" encoder called directly on the same packets.
// Figures in seconds of audio per second; target ratio at least 0.95 (ours
// over the peer's), medians of alternating rounds with their spread.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "TeskRemuxer/engine/ITeskRemuxMultiplexer.h"
#include "TeskRemuxer/streams/DemuxRecords.h"
#include "TeskRemuxer/transcode/CAacTranscodeAudioStream.h"
#include "platform/com/ComObject.h"

namespace {

// The benchmark first encodes two sine tones into one in-memory list of MP2 packets, then lets
// both transcoders work through that same list in turn. Each side times a whole run, from creating
// its codecs to flushing and destroying them, and counts the AAC bytes that come out. A side
// reports its milliseconds, or -1 when a step failed or no byte appeared. main turns those times
// into rates and prints one table row. The packet list is only read once built, so each round gets
// identical input.
constexpr int kRate = 48000;
constexpr int kSeconds = 600;
constexpr int kRounds = 3;
constexpr double kTargetRatio = 0.95;
constexpr std::int64_t kClock = 27000000;

struct Packet {
  std::vector<std::uint8_t> data;
  std::int64_t time;  // 27 MHz
};

// The MP2 packets of the tones, made once and outside the timing.
std::vector<Packet> Mp2Packets() {
  const AVCodec* codec = avcodec_find_encoder_by_name("mp2");
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->sample_fmt = AV_SAMPLE_FMT_S16;
  context->sample_rate = kRate;
  context->bit_rate = 192000;
  av_channel_layout_default(&context->ch_layout, 2);
  std::vector<Packet> packets;
  if (avcodec_open2(context, codec, nullptr) < 0) return packets;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  frame->format = AV_SAMPLE_FMT_S16;
  // The frame size is known only once avcodec_open2 has run, so the frame is sized after it.
  frame->nb_samples = context->frame_size;
  av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
  av_frame_get_buffer(frame, 0);
  const std::int64_t total = static_cast<std::int64_t>(kRate) * kSeconds;
  for (std::int64_t at = 0; at < total; at += context->frame_size) {
    // The encoder may still hold a reference to the buffer of the last frame sent; this gives the
    // frame a buffer of its own before new samples are written.
    av_frame_make_writable(frame);
    auto* samples = reinterpret_cast<std::int16_t*>(frame->data[0]);
    for (int i = 0; i < context->frame_size; ++i) {
      const double t = static_cast<double>(at + i) / kRate;
      // Samples are interleaved, left at even and right at odd indexes: 440 Hz left, 660 Hz right.
      // The amplitude of 8000 stays well inside the 16-bit range.
      samples[2 * i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * t));
      samples[2 * i + 1] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 660 * t));
    }
    frame->pts = at;
    avcodec_send_frame(context, frame);
    while (avcodec_receive_packet(context, packet) == 0) {
      // The bytes are copied into the vector, so the packet can be unreferenced at once.
      // Multiplying before dividing keeps the time exact: 27000000 / 48000 is 562.5, which integer
      // division would cut, while pts 1152 gives 648000 ticks, or 24 ms.
      packets.push_back({{packet->data, packet->data + packet->size}, packet->pts * kClock / kRate});
      av_packet_unref(packet);
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&context);
  return packets;
}

// Counts the AAC bytes handed to it.
class CountingMultiplexer final : public platform::ComObject<ITeskRemuxMultiplexer> {
 public:
  // Read by OursMs after the run; zero there marks the round as failed.
  std::uint64_t bytes = 0;
  HRESULT Open(const wchar_t*, INT, INT, const void*) noexcept override { return S_OK; }
  HRESULT AddDemuxVideoInfo(INT, const void*) noexcept override { return S_OK; }
  HRESULT AddDemuxAudioInfo(INT, const void*) noexcept override { return S_OK; }
  HRESULT SetVideoEsBuffer(const SAMPLE_INFO*, const BYTE*, UINT, UINT) noexcept override { return S_OK; }
  HRESULT SetAudioEsBuffer(const SAMPLE_INFO*, const BYTE*, UINT length) noexcept override {
    bytes += length;
    return S_OK;
  }
  HRESULT Start() noexcept override { return S_OK; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT Abandon() noexcept override { return S_OK; }
  HRESULT ResetForSplit() noexcept override { return S_OK; }
  std::int64_t GetCurrentOutputFileSize() noexcept override { return 0; }
  HRESULT GetCurrentOutputFilePath(const wchar_t**) noexcept override { return E_NOTIMPL; }
  INT GetResultOutputFileCount() noexcept override { return 0; }
  HRESULT GetResultOutputFilePath(INT, const wchar_t**) noexcept override { return E_NOTIMPL; }
};

// Milliseconds for one full run through the engine's stream, or -1. The stream lives inside the
// timed lambda, so its construction, Init, Flush and destruction all count towards the figure.
double OursMs(const std::vector<Packet>& packets) {
  RemuxAudioInfo info{};
  info.channels = 2;
  info.samplesPerSec = kRate;
  info.bitsPerSample = 16;
  // 192000 bit/s divided by 8, the rate at which Mp2Packets encodes.
  info.avgBytesPerSec = 24000;
  bool failed = false;
  // Declared outside the lambda so that it outlives the stream and its count can still be read
  // afterwards.
  const platform::ComPtr<CountingMultiplexer> multiplexer(new CountingMultiplexer);
  const double ms = bench::TimedMs([&] {
    CAacTranscodeAudioStream stream(nullptr, 0, nullptr);
    if (FAILED(stream.Init(131, &info, multiplexer.Get()))) {
      failed = true;
      // This leaves only the lambda, so the captured flag carries the failure out to the return
      // value.
      return;
    }
    platform::codecsdk::BufferStream* face = stream.WriteFace();
    for (const Packet& packet : packets) {
      // Each packet goes in as two calls: first its bytes, then the SAMPLE_INFO with the times and
      // size of those same bytes.
      face->copy(face, const_cast<std::uint8_t*>(packet.data.data()), static_cast<std::uint32_t>(packet.data.size()));
      SAMPLE_INFO sample{};
      sample.rtStart = packet.time;
      // 1152 samples at 48 kHz are 648000 ticks, so a packet starting at 0 stops where the next
      // one starts.
      sample.rtStop = packet.time + 1152 * kClock / kRate;
      sample.cbSize = static_cast<std::uint32_t>(packet.data.size());
      sample.bTimeValid = 1;
      face->auxInfo(face, 0, AUX_SAMPLE_INFO, &sample, sizeof sample);
    }
    failed = FAILED(stream.Flush()) || FAILED(stream.ErrorStatus());
  });
  return failed || multiplexer->bytes == 0 ? -1 : ms;
}

// Takes out the packets the encoder has ready and adds up their sizes. EAGAIN (it wants more
// input) and EOF (it is fully flushed) are the normal ends, so the same loop serves after a frame
// and after the final flush; other errors return false.
bool Drain(AVCodecContext* context, AVPacket* packet, std::uint64_t& bytes) {
  for (;;) {
    const int received = avcodec_receive_packet(context, packet);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return false;
    bytes += static_cast<std::uint64_t>(packet->size);
    av_packet_unref(packet);
  }
}

// Milliseconds for the same work on libavcodec, or -1. Failures set a flag instead of returning,
// so the frees at the end of the lambda run in either case.
double PeerMs(const std::vector<Packet>& packets) {
  bool failed = false;
  std::uint64_t bytes = 0;
  const double ms = bench::TimedMs([&] {
    const AVCodec* decoderCodec = avcodec_find_decoder_by_name("mp2");
    const AVCodec* encoderCodec = avcodec_find_encoder_by_name("aac");
    AVCodecContext* decoder = avcodec_alloc_context3(decoderCodec);
    AVCodecContext* encoder = avcodec_alloc_context3(encoderCodec);
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = kRate;
    encoder->time_base = {1, kRate};
    encoder->bit_rate = 128000;
    av_channel_layout_default(&encoder->ch_layout, 2);
    AVFrame* decoded = av_frame_alloc();
    AVFrame* frame = av_frame_alloc();
    AVPacket* in = av_packet_alloc();
    AVPacket* out = av_packet_alloc();
    failed = avcodec_open2(decoder, decoderCodec, nullptr) < 0 || avcodec_open2(encoder, encoderCodec, nullptr) < 0;
    if (!failed) {
      frame->format = AV_SAMPLE_FMT_FLTP;
      frame->sample_rate = kRate;
      frame->nb_samples = encoder->frame_size;
      av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
      failed = av_frame_get_buffer(frame, 0) < 0;
    }
    // The decoded audio waits in a FIFO until a whole AAC frame is there.
    std::vector<float> left, right;
    // Counts samples, which matches the encoder's time base of 1/48000.
    std::int64_t pts = 0;
    for (const Packet& packet : packets) {
      if (failed) break;
      // The packet only borrows the vector's memory and holds no buffer reference, so
      // av_packet_free leaves these bytes alone.
      in->data = const_cast<std::uint8_t*>(packet.data.data());
      in->size = static_cast<int>(packet.data.size());
      if (avcodec_send_packet(decoder, in) < 0) continue;
      while (avcodec_receive_frame(decoder, decoded) == 0) {
        for (int c = 0; c < 2; ++c) {
          auto& plane = c == 0 ? left : right;
          // Planar output has one array per channel. Otherwise the samples are read as interleaved
          // 16-bit: sample 3 of the right channel is s[7]. Dividing by 32768 maps -32768 to -1.0.
          if (decoded->format == AV_SAMPLE_FMT_S16P) {
            const auto* s = reinterpret_cast<const std::int16_t*>(decoded->extended_data[c]);
            for (int i = 0; i < decoded->nb_samples; ++i) plane.push_back(static_cast<float>(s[i]) / 32768.0f);
          } else {
            const auto* s = reinterpret_cast<const std::int16_t*>(decoded->data[0]);
            for (int i = 0; i < decoded->nb_samples; ++i) plane.push_back(static_cast<float>(s[2 * i + c]) / 32768.0f);
          }
        }
        av_frame_unref(decoded);
      }
      // Decoded and encoded frames differ in length. With 1152 samples in and 1024 out, the first
      // packet leaves 128 behind, and the eighth finds 2048 waiting, so the loop runs twice. Both
      // channels grow equally, so checking the left one is enough.
      while (static_cast<int>(left.size()) >= encoder->frame_size && !failed) {
        av_frame_make_writable(frame);
        std::copy(left.begin(), left.begin() + encoder->frame_size, reinterpret_cast<float*>(frame->extended_data[0]));
        std::copy(right.begin(), right.begin() + encoder->frame_size,
                  reinterpret_cast<float*>(frame->extended_data[1]));
        left.erase(left.begin(), left.begin() + encoder->frame_size);
        right.erase(right.begin(), right.begin() + encoder->frame_size);
        frame->pts = pts;
        pts += encoder->frame_size;
        failed = avcodec_send_frame(encoder, frame) < 0 || !Drain(encoder, out, bytes);
      }
    }
    // A null frame tells the encoder to release the packets it still holds; after an earlier
    // failure this is skipped.
    failed = failed || avcodec_send_frame(encoder, nullptr) < 0 || !Drain(encoder, out, bytes);
    av_packet_free(&in);
    av_packet_free(&out);
    av_frame_free(&decoded);
    av_frame_free(&frame);
    avcodec_free_context(&decoder);
    avcodec_free_context(&encoder);
  });
  return failed || bytes == 0 ? -1 : ms;
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  const auto packets = Mp2Packets();
  std::printf("%d s of 48 kHz stereo MP2 to AAC LC at 128 kbit/s; target ratio %.2f\n", kSeconds, kTargetRatio);
  const bench::RoundsTable table("s/s", kRounds, 24);
  const bench::Rounds rounds = bench::Alternate(
      kRounds, [&] { return OursMs(packets); }, [&] { return PeerMs(packets); });
  const bench::Rounds rates = rounds.PerSecond(kSeconds);
  // The ratio is consulted only when no round failed.
  const bool met = !rounds.Failed() && rates.Ratio().median >= kTargetRatio;
  table.Row("MP2 to AAC", rates, "libavcodec mp2 + aac", met ? "target met" : "target MISSED");
  // A missed target shows in the table but does not change the exit code; only a failed round
  // does.
  return rounds.Failed() ? 1 : 0;
}
