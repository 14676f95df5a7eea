#pragma once
// libavformat copying a file's packets into another file with stream copy,
// called directly: the peer of the remux benchmarks. Each packet, in its
// output stream's time base, passes a filter that may change its times,
// drop it or end the copy.

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

extern "C" {
#include <libavformat/avformat.h>
}

#include "BenchTable.h"

namespace bench {

enum class PacketFate { Write, Drop, Stop };

// Milliseconds for the copy of source into output, or -1. seekTo (seconds,
// or negative for none) moves the input to the key packet at or before it
// first; filter(out, packet) decides each packet's fate.
template <typename Filter>
double StreamCopyMs(const std::string& source, const std::string& output, double seekTo, Filter&& filter) {
  bool done = false;
  const double ms = TimedMs([&] {
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, source.c_str(), nullptr, nullptr) < 0) return;
    avformat_find_stream_info(in, nullptr);
    if (seekTo >= 0 &&
        av_seek_frame(in, -1, static_cast<std::int64_t>(seekTo * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD) < 0) {
      avformat_close_input(&in);
      return;
    }
    AVFormatContext* out = nullptr;
    avformat_alloc_output_context2(&out, nullptr, nullptr, output.c_str());
    for (unsigned i = 0; out && i < in->nb_streams; ++i) {
      AVStream* stream = avformat_new_stream(out, nullptr);
      avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar);
      stream->codecpar->codec_tag = 0;
      stream->time_base = in->streams[i]->time_base;
    }
    if (out && avio_open(&out->pb, output.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0) {
      AVPacket* packet = av_packet_alloc();
      done = true;
      while (done && av_read_frame(in, packet) >= 0) {
        av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base,
                             out->streams[packet->stream_index]->time_base);
        const PacketFate fate = filter(*out, *packet);
        if (fate == PacketFate::Stop) break;
        if (fate == PacketFate::Drop) {
          av_packet_unref(packet);
          continue;
        }
        done = av_interleaved_write_frame(out, packet) >= 0;
      }
      av_packet_free(&packet);
      done = av_write_trailer(out) >= 0 && done;
      avio_closep(&out->pb);
    }
    avformat_free_context(out);
    avformat_close_input(&in);
  });
  return done ? ms : -1;
}

// Milliseconds of a remux, its output removed; bytes: the output's size.
template <typename Remux>
double RemuxedMs(const std::filesystem::path& output, std::uintmax_t& bytes, Remux&& remux) {
  const double ms = remux(output.string());
  std::error_code error;
  bytes = std::filesystem::file_size(output, error);
  std::filesystem::remove(output, error);
  return ms;
}

}  // namespace bench
