/*
 * Reads one video and one audio stream of a file into memory, then times writing them out as MP4.
 * DemuxedWorkload makes the file, lets Demux fill a Source and deletes the file, so PeerMs takes
 * its packets from memory and its time holds no demuxing. Index 0 is video and 1 is audio
 * throughout, in Packet, in both Source arrays and in the output's streams. PeerMs leaves the
 * Source unchanged, so one Source can serve several runs.
 */
#pragma once
// What the MP4 benchmarks share: a generated stream demuxed once by
// libavformat into memory, and the peer they are measured beside,
// libavformat's mp4 muxer with movflags=+faststart called directly on the
// same packets.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "AvcAacTransportStream.h"
#include "BenchTable.h"

namespace bench {

struct Packet {
  int stream;  // 0 video, 1 audio
  std::vector<std::uint8_t> data;
  // Both times count in ticks of Source::timeBase[stream], as read from the input.
  std::int64_t pts;
  std::int64_t dts;
  int flags;
};

struct Source {
  std::vector<Packet> packets;
  AVCodecParameters* parameters[2] = {nullptr, nullptr};
  AVRational timeBase[2] = {{1, 90000}, {1, 90000}};
};

inline bool Demux(const std::string& path, Source& source) {
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return false;
  int indexes[2] = {-1, -1};
  if (avformat_find_stream_info(input, nullptr) >= 0) {
    indexes[0] = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    indexes[1] = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  }
  // Both streams are required: without either one no packet is stored, and the empty list makes
  // the result false.
  if (indexes[0] >= 0 && indexes[1] >= 0) {
    for (int i = 0; i < 2; ++i) {
      source.parameters[i] = avcodec_parameters_alloc();
      avcodec_parameters_copy(source.parameters[i], input->streams[indexes[i]]->codecpar);
      source.timeBase[i] = input->streams[indexes[i]]->time_base;
    }
    AVPacket* packet = av_packet_alloc();
    while (packet != nullptr && av_read_frame(input, packet) >= 0) {
      const int stream = packet->stream_index == indexes[0] ? 0 : packet->stream_index == indexes[1] ? 1 : -1;
      if (stream >= 0) {
        // The bytes are copied because av_packet_unref below gives up the packet's hold on its
        // buffer.
        source.packets.push_back({stream, std::vector<std::uint8_t>(packet->data, packet->data + packet->size),
                                  packet->pts, packet->dts, packet->flags});
      }
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
  }
  avformat_close_input(&input);
  return !source.packets.empty();
}

// The muxer benchmarks' stream made at path, demuxed into source and
// removed again; false, told on standard error, when it could not be made
// or read.
inline bool DemuxedWorkload(const std::string& path, Source& source) {
  const bool read = MakeAvcAacTransportStream(path) && Demux(path, source);
  std::remove(path.c_str());
  if (!read) std::fprintf(stderr, "the stream could not be made or read\n");
  return read;
}

// The whole run in milliseconds; the finish (the trailer) alone in finishMs.
inline double PeerMs(const Source& source, const std::string& path, double& finishMs) {
  bool ok = false;
  const double ms = bench::TimedMs([&] {
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "mp4", path.c_str()) < 0) return;
    AVStream* streams[2];
    for (int i = 0; i < 2; ++i) {
      streams[i] = avformat_new_stream(output, nullptr);
      avcodec_parameters_copy(streams[i]->codecpar, source.parameters[i]);
      // The copied tag belongs to the input's container; zero lets the mp4 muxer choose its own.
      streams[i]->codecpar->codec_tag = 0;
      streams[i]->time_base = source.timeBase[i];
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    bool written =
        avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(output, &options) >= 0;
    av_dict_free(&options);
    AVPacket* packet = av_packet_alloc();
    for (const Packet& given : source.packets) {
      if (!written) break;
      av_new_packet(packet, static_cast<int>(given.data.size()));
      std::copy(given.data.begin(), given.data.end(), packet->data);
      packet->stream_index = given.stream;
      // avformat_write_header may replace the time base asked for above, so times are rescaled to
      // the one the stream has now. If audio ended at 1/48000, a pts of 90000 in 1/90000 would
      // become 48000.
      packet->pts = av_rescale_q(given.pts, source.timeBase[given.stream], streams[given.stream]->time_base);
      packet->dts = av_rescale_q(given.dts, source.timeBase[given.stream], streams[given.stream]->time_base);
      packet->flags = given.flags;
      // This call takes over the packet's data and leaves the packet blank, so the next turn can
      // fill it again.
      written = av_interleaved_write_frame(output, packet) >= 0;
    }
    av_packet_free(&packet);
    int trailer = -1;
    // With faststart the trailer also shifts the media data to put the index before it. This time
    // is part of the whole run's too.
    finishMs = bench::TimedMs([&] { trailer = av_write_trailer(output); });
    ok = written && trailer >= 0;
    avio_closep(&output->pb);
    avformat_free_context(output);
  });
  // Deleted after the clock has stopped, whether or not the run succeeded.
  unlink(path.c_str());
  return ok ? ms : -1;
}

}  // namespace bench
