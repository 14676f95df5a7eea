/*
 * Makes a short test stream with the ffmpeg program and reads media files back through libavformat
 * into units that own their bytes. GeneratedTransportStreamUnits combines the two, RunFfmpeg and
 * then DemuxUnits, and keeps the result for the whole program; StreamExtradata opens a file
 * separately for the codec's setup data. Failures show as empty results.
 */
#include "TransportStreamUnits.h"

#include <memory>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// A time of 126000 in a base of 1/90000 becomes 1.4 seconds.
double Seconds(std::int64_t time, AVRational base) {
  return time == AV_NOPTS_VALUE ? -1.0 : static_cast<double>(time) * av_q2d(base);
}

std::unique_ptr<AVFormatContext, InputCloser> OpenInput(const std::string& path) {
  AVFormatContext* opened = nullptr;
  // On failure avformat_open_input frees the context itself, so ownership is taken only after it
  // succeeds.
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return nullptr;
  std::unique_ptr<AVFormatContext, InputCloser> input(opened);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
  return input;
}

}  // namespace

bool RunFfmpeg(const std::vector<std::string>& arguments) {
  // -nostdin keeps ffmpeg from reading the test's standard input, and -y lets it overwrite without
  // asking.
  std::vector<std::string> command{"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(command).exitCode == 0;
}

std::vector<StreamUnit> DemuxUnits(const std::string& path) {
  const auto input = OpenInput(path);
  if (!input) return {};
  // A missing track gives a negative index, which no packet's stream_index equals, so a file with
  // one track still works.
  const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audio = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::vector<StreamUnit> units;
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == video || packet->stream_index == audio) {
      const AVRational base = input->streams[packet->stream_index]->time_base;
      // Copies the bytes, since the packet's data is released before the next read.
      units.push_back({packet->stream_index == video ? UnitTrack::Video : UnitTrack::Audio,
                       std::vector<std::uint8_t>(packet->data, packet->data + packet->size), Seconds(packet->pts, base),
                       Seconds(packet->dts, base)});
    }
    av_packet_unref(packet.get());
  }
  return units;
}

std::vector<std::uint8_t> StreamExtradata(const std::string& path, UnitTrack track) {
  const auto input = OpenInput(path);
  if (!input) return {};
  const AVMediaType type = track == UnitTrack::Video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
  const int index = av_find_best_stream(input.get(), type, -1, -1, nullptr, 0);
  if (index < 0) return {};
  const AVCodecParameters* parameters = input->streams[index]->codecpar;
  return std::vector<std::uint8_t>(parameters->extradata, parameters->extradata + parameters->extradata_size);
}

const std::vector<StreamUnit>& GeneratedTransportStreamUnits() {
  // The static initialiser runs once, even with several threads calling. The units are in memory
  // before the temporary folder's object is destroyed.
  static const std::vector<StreamUnit> units = [] {
    const TemporaryFolder folder;
    const std::string path = folder.File("stream.ts").string();
    // Two B frames make presentation and decoding times differ, so mixing them up would show.
    const bool made = RunFfmpeg({"-f",   "lavfi",   "-i",      "testsrc2=duration=4:size=320x240:rate=25",
                                 "-f",   "lavfi",   "-i",      "sine=frequency=440:duration=4:sample_rate=48000",
                                 "-c:v", "libx264", "-preset", "veryfast",
                                 "-bf",  "2",       "-g",      "25",
                                 "-c:a", "aac",     "-f",      "mpegts",
                                 path});
    return made ? DemuxUnits(path) : std::vector<StreamUnit>{};
  }();
  return units;
}
