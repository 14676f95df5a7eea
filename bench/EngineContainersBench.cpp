// The engine's own audio outputs beside a peer doing the same work in the
// same process, called directly:
// - 600 s of 48 kHz 16-bit stereo PCM encoded to Opus at 128 kbit/s by
//   COpusEncoder and by libopus's opus_encode on the same 20 ms frames;
// - the same PCM to MPEG-1 layer II at 224 kbit/s by CMFTMpaEncoder and by
//   libavcodec's "mp2" on the same 1,152-sample frames;
// - the same PCM written in 100 ms blocks to a WAVE file in /dev/shm by
//   CWaveMultiplexer and by libavformat's "wav" muxer.
// Encoded frames go to a multiplexer that only counts. Figures in seconds of
// audio per second; target ratios (ours over the peer's) 0.95 for the
// encoders and 0.8 for the file, medians of alternating rounds with their
// spread. Then the mux-only rows of EngineContainersMux.h, target 0.8,
// medians of alternating rounds too.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}
#include <opus.h>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "EngineContainersMux.h"
#include "PcmEncodeRun.h"
#include "RovaAudio.h"
#include "RovaTool.h"
#include "TeskEncEngine/audio/CPcmEncoder.h"
#include "TeskEncEngine/mpa/CMFTMpaEncoder.h"
#include "TeskEncEngine/opus/COpusEncoder.h"
#include "TeskEncEngine/wave/CWaveMultiplexer.h"
#include "TeskMultiplexer.h"
#include "platform/text/Path.h"

namespace {

using bench::kPcmBlockBytes;
using bench::kPcmRate;

// The length of the generated PCM and also the amount AudioRow divides by time, so the two cannot
// drift apart.
constexpr int kSeconds = 600;
constexpr int kRounds = 3;  // the median of alternating rounds

// Encodes the PCM with libopus and returns milliseconds or -1. A run that yields no bytes counts
// as failed, so an encoder that puts out nothing cannot pass for a quick one.
double OpusPeerMs(const std::vector<BYTE>& pcm) {
  bool failed = false;
  std::uint64_t bytes = 0;
  const double ms = bench::TimedMs([&] {
    int error = 0;
    OpusEncoder* encoder = opus_encoder_create(kPcmRate, 2, OPUS_APPLICATION_AUDIO, &error);
    failed = error != OPUS_OK;
    if (failed) return;
    opus_encoder_ctl(encoder, OPUS_SET_BITRATE(128000));
    // Room for one packet, 192000 bytes, reused for each frame since only the sizes are added up.
    std::vector<unsigned char> out(kPcmRate * 4);
    // One frame of silence, 960 sample frames or 3840 bytes, which is 20 ms at 48 kHz.
    std::vector<BYTE> last(960 * 4, 0);
    for (std::size_t at = 0; at < pcm.size() && !failed; at += 960 * 4) {
      const BYTE* frame = pcm.data() + at;
      // opus_encode reads 960 sample frames whatever remains, so a short tail is copied over the
      // zeroed block and encoded from there. With 1000 bytes left, the other 2840 stay zero.
      if (pcm.size() - at < 960 * 4) {
        std::copy(pcm.begin() + static_cast<std::ptrdiff_t>(at), pcm.end(), last.begin());
        frame = last.data();
      }
      const opus_int32 size = opus_encode(encoder, reinterpret_cast<const opus_int16*>(frame), 960, out.data(),
                                          static_cast<opus_int32>(out.size()));
      // A negative result is an error code; max keeps it out of the unsigned byte count.
      failed = size < 0;
      bytes += static_cast<std::uint64_t>(std::max(size, 0));
    }
    opus_encoder_destroy(encoder);
  });
  return failed || bytes == 0 ? -1 : ms;
}

// Encodes the PCM with libavcodec's layer II encoder and returns milliseconds or -1, again
// treating no output as failure. Failures inside the timed part leave the loop instead of
// returning, so the three frees at the end are reached.
double Mp2PeerMs(const std::vector<BYTE>& pcm) {
  bool failed = false;
  std::uint64_t bytes = 0;
  const double ms = bench::TimedMs([&] {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_fmt = AV_SAMPLE_FMT_S16;
    context->sample_rate = kPcmRate;
    context->bit_rate = 224000;
    context->time_base = {1, kPcmRate};
    av_channel_layout_default(&context->ch_layout, 2);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    failed = avcodec_open2(context, codec, nullptr) < 0;
    // Layer II codes 1152 sample frames at a time, 4608 bytes here; 600 s of sound come to 25000
    // such frames.
    const std::size_t frameBytes = 1152 * 4;
    for (std::size_t at = 0; at < pcm.size() && !failed; at += frameBytes) {
      // Unref drops the buffer the encoder may still refer to and resets the fields, which is why
      // format, count, rate and layout are set again before a new buffer is requested.
      av_frame_unref(frame);
      frame->format = AV_SAMPLE_FMT_S16;
      frame->nb_samples = 1152;
      frame->sample_rate = kPcmRate;
      av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
      failed = av_frame_get_buffer(frame, 0) < 0;
      if (failed) break;
      // The last piece may be shorter than a frame; the fill after the copy pads it with silence
      // to the full 4608 bytes.
      const std::size_t taken = std::min(frameBytes, pcm.size() - at);
      std::copy(pcm.begin() + static_cast<std::ptrdiff_t>(at), pcm.begin() + static_cast<std::ptrdiff_t>(at + taken),
                frame->data[0]);
      std::fill(frame->data[0] + taken, frame->data[0] + frameBytes, 0);
      failed = avcodec_send_frame(context, frame) < 0;
      // Ends when the encoder has no packet ready and wants the next frame.
      while (!failed && avcodec_receive_packet(context, packet) == 0) {
        bytes += static_cast<std::uint64_t>(packet->size);
        av_packet_unref(packet);
      }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
  });
  return failed || bytes == 0 ? -1 : ms;
}

std::string ShmPath(const char* name) { return "/dev/shm/EngineContainersBench-" + std::to_string(getpid()) + name; }

// Writes the PCM through the engine's WAVE multiplexer and returns milliseconds or -1. Both
// objects live inside the timed lambda, so they are released before the file is unlinked.
double WaveOursMs(const std::vector<BYTE>& pcm) {
  const std::string path = ShmPath("-ours.wav");
  TeskWaveContainerParam container;
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    platform::ComPtr<ITeskAudioEncoder> audio;
    platform::ComPtr<ITeskMultiplexer> multiplexer;
    // Each step runs only if those before it succeeded. Open gets null for video because the file
    // holds sound alone.
    failed = FAILED(CPcmEncoder::CreateInstance(audio.ReleaseAndGetAddressOf(), nullptr, bench::Stereo48k().Get())) ||
             FAILED(CWaveMultiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), nullptr,
                                                     platform::WideFromPath(path).c_str(), 1, &container)) ||
             FAILED(multiplexer->Open(nullptr, audio.Get()));
    // The last block is cut to what remains, so the read stays inside pcm.
    for (std::size_t at = 0; at < pcm.size() && !failed; at += kPcmBlockBytes)
      failed = FAILED(multiplexer->SetAudioEsBuffer(0, 0, pcm.data() + at,
                                                    static_cast<UINT>(std::min(kPcmBlockBytes, pcm.size() - at))));
    // Close is timed with the writes, to match the trailer and file closing in WavePeerMs.
    failed = failed || FAILED(multiplexer->Close());
  });
  unlink(path.c_str());
  return failed ? -1 : ms;
}

// Writes the same blocks through libavformat and returns milliseconds or -1. Each block is copied
// into a packet with a buffer of its own, and that copy is part of the measured time.
double WavePeerMs(const std::vector<BYTE>& pcm) {
  const std::string path = ShmPath("-peer.wav");
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    AVFormatContext* output = nullptr;
    failed = avformat_alloc_output_context2(&output, nullptr, "wav", path.c_str()) < 0;
    if (failed) return;
    AVStream* stream = avformat_new_stream(output, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    stream->codecpar->sample_rate = kPcmRate;
    stream->codecpar->bits_per_coded_sample = 16;
    stream->codecpar->block_align = 4;
    av_channel_layout_default(&stream->codecpar->ch_layout, 2);
    stream->time_base = {1, kPcmRate};
    failed = avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(output, nullptr) < 0;
    AVPacket* packet = av_packet_alloc();
    for (std::size_t at = 0; at < pcm.size() && !failed; at += kPcmBlockBytes) {
      const std::size_t bytes = std::min(kPcmBlockBytes, pcm.size() - at);
      failed = av_new_packet(packet, static_cast<int>(bytes)) < 0;
      if (failed) break;
      std::copy(pcm.begin() + static_cast<std::ptrdiff_t>(at), pcm.begin() + static_cast<std::ptrdiff_t>(at + bytes),
                packet->data);
      // Time runs in sample frames of 4 bytes: with 100 ms blocks of 19200 bytes, the second has a
      // timestamp of 4800 and a duration of 4800.
      packet->pts = packet->dts = static_cast<std::int64_t>(at / 4);
      packet->duration = static_cast<std::int64_t>(bytes / 4);
      failed = av_write_frame(output, packet) < 0;
      av_packet_unref(packet);
    }
    // Skipped after a failure, which includes a header that was not written; the trailer may only
    // follow a successful header.
    failed = failed || av_write_trailer(output) < 0;
    av_packet_free(&packet);
    // Closed before the context is freed, because freeing the context does not close the file.
    avio_closep(&output->pb);
    avformat_free_context(output);
  });
  unlink(path.c_str());
  return failed ? -1 : ms;
}

// Seconds of audio per second in alternating rounds of ours and the peer;
// false when a side failed.
template <typename Ours, typename Peer>
bool AudioRow(const bench::RoundsTable& table, const char* what, Ours&& ours, Peer&& peer, const char* peerName,
              double target) {
  // Turns each round's time into seconds of audio per second: 600 s encoded in 2000 ms is a rate
  // of 300.
  const bench::Rounds rates = bench::Alternate(kRounds, ours, peer).PerSecond(kSeconds);
  const bool met = !rates.Failed() && rates.Ratio().median >= target;
  table.Row(what, rates, peerName, met ? "target met" : "target MISSED");
  // Reports only that both sides ran; a missed target shows in the table and does not change the
  // result.
  return !rates.Failed();
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  const auto pcm = bench::StereoTones(kSeconds);
  std::printf("%d s of 48 kHz stereo PCM; target ratios 0.95 (encoders), 0.80 (WAVE file)\n", kSeconds);
  // The encoder factories below capture this and the two parameter structs by reference, so they
  // must outlive the rows.
  const auto format = bench::Stereo48k();
  const bench::RoundsTable table("s/s", kRounds, 28);
  TeskOpusEncodeParam opus;
  opus.Bitrate = 128000;
  TeskMpaEncodeParam mpa;
  mpa.Bitrate = 224000;
  bool ran = AudioRow(
      table, "PCM to Opus",
      [&] {
        return bench::PcmEncoderMs(pcm, [&](ITeskAudioEncoder** out) {
          return COpusEncoder::CreateInstance(out, nullptr, format.Get(), &opus);
        });
      },
      [&] { return OpusPeerMs(pcm); }, "libopus opus_encode", 0.95);
  // AudioRow stands on the left of &&, so this row is measured even when an earlier one failed,
  // while ran still remembers that failure.
  ran = AudioRow(
            table, "PCM to MPEG audio layer II",
            [&] {
              return bench::PcmEncoderMs(pcm, [&](ITeskAudioEncoder** out) {
                return CMFTMpaEncoder::CreateInstance(out, nullptr, format.Get(), &mpa);
              });
            },
            [&] { return Mp2PeerMs(pcm); }, "libavcodec mp2", 0.95) &&
        ran;
  ran = AudioRow(
            table, "PCM into WAVE in /dev/shm", [&] { return WaveOursMs(pcm); }, [&] { return WavePeerMs(pcm); },
            "libavformat wav", 0.8) &&
        ran;
  std::printf("\n60 s of 640x360 video and stereo audio, packets muxed into files in /dev/shm\n");
  const bench::RoundsTable muxTable("MB/s", kRounds, 34);
  // Same order as above: the mux rows run whatever happened before, and one failed row is enough
  // for exit code 1.
  ran = RunMuxOnlyRows(muxTable, kRounds, 0.8) && ran;
  return ran ? 0 : 1;
}
