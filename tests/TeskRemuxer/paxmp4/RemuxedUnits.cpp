/*
 * Makes media files by running ffmpeg and reads them back through libavformat as units for the
 * tests. Reading opens the input, chooses at most one video and one audio stream, and copies their
 * packets out with times turned into 27 MHz ticks. The two deleters release the input and the
 * packet on every return once they are owned.
 */
#include "RemuxedUnits.h"

#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

#include "support/RunProgram.h"

namespace {

struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// For a 90 kHz time base, 90000 becomes 27000000. A missing time becomes -1.
std::int64_t Ticks(std::int64_t time, AVRational base) {
  return time == AV_NOPTS_VALUE ? -1 : av_rescale_q(time, base, AVRational{1, 27000000});
}

}  // namespace

bool RunFfmpegQuietly(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(command).exitCode == 0;
}

std::vector<RemuxedUnit> DemuxRemuxedUnits(const std::string& path) {
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return {};
  const std::unique_ptr<AVFormatContext, InputCloser> input(opened);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return {};
  const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audio = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::vector<RemuxedUnit> units;
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == video || packet->stream_index == audio) {
      const AVRational base = input->streams[packet->stream_index]->time_base;
      const std::int64_t start = Ticks(packet->pts, base);
      // The bytes are copied because the packet's own buffer is released below.
      units.push_back({packet->stream_index == video, (packet->flags & AV_PKT_FLAG_KEY) != 0,
                       std::vector<std::uint8_t>(packet->data, packet->data + packet->size), start,
                       start < 0 ? -1 : start + Ticks(packet->duration, base)});
    }
    // Runs for packets of other streams too, since each packet read must be released before the
    // next read.
    av_packet_unref(packet.get());
  }
  return units;
}
