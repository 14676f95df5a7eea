#pragma once
// What `ffprobe -count_packets` does to a file, in this process:
// libavformat's open, its stream probe and a read of every packet.

#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "BenchTable.h"

namespace bench {

// Milliseconds of one count; negative when it failed or found no packet.
inline double CountPacketsMs(const std::string& path) {
  AVFormatContext* format = nullptr;
  AVPacket* packet = av_packet_alloc();
  long packets = 0;
  const double ms = TimedMs([&] {
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return;
    if (avformat_find_stream_info(format, nullptr) < 0) return;
    while (av_read_frame(format, packet) >= 0) {
      ++packets;
      av_packet_unref(packet);
    }
  });
  avformat_close_input(&format);
  av_packet_free(&packet);
  return packets > 0 ? ms : -1;
}

}  // namespace bench
