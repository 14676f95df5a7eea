// The MP4 multiplexer over a generated 300 s 1080p H.264 + AAC transport
// stream in /dev/shm, demuxed once by libavformat into memory: every packet
// through MP4MuxerEx into an MP4 file with the movie box in space reserved
// ahead (the layout the encode engine asks for), beside libavformat's mp4
// muxer with movflags=+faststart, called directly on the same packets in
// the same run. Both write to /dev/shm; each figure is the median of
// alternating rounds with their spread, in milliseconds. The muxer's
// diagnostic lines and libavformat's notes are left out of what it prints.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "Mp4Peer.h"
#include "ZemMuxer/mp4muxer/MP4MuxerEx.h"
#include "ZemMuxer/writers/CFileCacheWriter.h"
#include "platform/text/Utf.h"
#include "platform/win/DebugOutput.h"

namespace {

using bench::Packet;
using bench::Source;

constexpr int kRounds = 5;

// The whole run in milliseconds; the finish (Close) alone in finishMs.
double OursMs(const Source& source, const std::string& path, double& finishMs) {
  bool ok = false;
  const double ms = bench::TimedMs([&] {
    UMC::FileWriterParams writerParams;
    writerParams.fileName = platform::Utf8ToWide(path);
    UMC::CFileCacheWriter writer;
    if (writer.Init(&writerParams) != UMC::UMC_OK) return;
    UMC::sVideoStreamInfo video;
    video.codedWidth = 1920;
    video.codedHeight = 1088;
    video.displayWidth = 1920;
    video.displayHeight = 1080;
    video.frameRate = 25;
    video.streamType = 384;
    video.streamSubtype = 2;
    video.bitrate = 8000000;
    UMC::sAudioStreamInfo audio;
    audio.channels = 2;
    audio.samplingRate = 48000;
    audio.bitsPerSample = 16;
    audio.streamType = 0x800;
    audio.bitrate = 192000;
    UMC::TrackParams tracks[2];
    tracks[0].type = UMC::VIDEO_TRACK;
    tracks[0].videoInfo = &video;
    tracks[0].bufferParams.preferredInputSize = 2000000;
    tracks[0].bufferParams.numberOfFrames = 8;
    tracks[1].type = UMC::AUDIO_TRACK;
    tracks[1].audioInfo = &audio;
    tracks[1].bufferParams.preferredInputSize = 100000;
    tracks[1].bufferParams.numberOfFrames = 3;
    UMC::MP4MuxerExParams params;
    params.systemType = UMC::MP4_ATOM_STREAM;
    params.flags = UMC::kMp4MovieFirst;
    params.extraFlags = UMC::kMp4ReservedSpace;
    params.expectedFrameCount = static_cast<std::uint32_t>(std::count_if(
        source.packets.begin(), source.packets.end(), [](const Packet& packet) { return packet.stream == 0; }));
    params.trackCount = 2;
    params.tracks = tracks;
    params.dataWriter = &writer;
    params.outputPath = writerParams.fileName;
    UMC::MP4MuxerEx muxer;
    muxer.SetTimeScale(90000);
    if (muxer.Init(&params) != UMC::UMC_OK) return;
    bool put = true;
    for (const Packet& packet : source.packets) {
      std::vector<std::uint8_t> bytes = packet.data;
      UMC::MediaData sample;
      sample.AttachBuffer(bytes.data(), bytes.size());
      sample.SetDataSize(bytes.size());
      const AVRational base = source.timeBase[packet.stream];
      sample.SetTimes(static_cast<double>(packet.pts) * av_q2d(base), static_cast<double>(packet.dts) * av_q2d(base));
      put =
          put && (packet.stream == 0 ? muxer.PutVideoData(&sample, 0) : muxer.PutAudioData(&sample, 0)) == UMC::UMC_OK;
    }
    muxer.PutEndOfStream(0);
    muxer.PutEndOfStream(1);
    UMC::Status closed = UMC::UMC_OK;
    finishMs = bench::TimedMs([&] { closed = muxer.Close(); });
    ok = put && closed == UMC::UMC_OK;
    writer.Close();
  });
  unlink(path.c_str());
  return ok ? ms : -1;
}

// Three hours at 30 pictures a second made of the 300 s stream: its packets
// again and again, their times scaled from 25 to 30 a second and shifted,
// each cut to its first bytes (parameter sets and headers stay whole), so
// that the finish, not the media data, is what grows.
Source LongSource(const Source& source) {
  const auto scaled = [](std::int64_t time) { return static_cast<std::int64_t>(static_cast<double>(time) * 25 / 30); };
  constexpr double kHours = 3;
  constexpr std::size_t kKeep = 64;
  Source longer;
  for (int i = 0; i < 2; ++i) {
    longer.parameters[i] = avcodec_parameters_alloc();
    avcodec_parameters_copy(longer.parameters[i], source.parameters[i]);
    longer.timeBase[i] = source.timeBase[i];
  }
  std::int64_t span[2] = {0, 0};
  for (const Packet& packet : source.packets) {
    span[packet.stream] = std::max(span[packet.stream], scaled(packet.pts) + 1);
  }
  const double seconds = static_cast<double>(span[0]) * av_q2d(source.timeBase[0]);
  const int repeats = static_cast<int>(kHours * 3600 / seconds) + 1;
  for (int repeat = 0; repeat < repeats; ++repeat) {
    for (const Packet& packet : source.packets) {
      const std::int64_t shift = repeat * span[0] * source.timeBase[0].num * source.timeBase[packet.stream].den /
                                 (source.timeBase[0].den * source.timeBase[packet.stream].num);
      Packet copy{packet.stream,
                  std::vector<std::uint8_t>(
                      packet.data.begin(),
                      packet.data.begin() + static_cast<std::ptrdiff_t>(std::min(packet.data.size(), kKeep))),
                  scaled(packet.pts) + shift, scaled(packet.dts) + shift, packet.flags};
      longer.packets.push_back(std::move(copy));
    }
  }
  return longer;
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  platform::SetDebugOutputSink([](const std::wstring&) {});
  const std::string base = "/dev/shm/ZemMp4Bench-" + std::to_string(getpid());
  const std::string stream = base + ".ts";
  Source source;
  if (!bench::DemuxedWorkload(stream, source)) return 1;
  std::printf("%zu packets\n", source.packets.size());
  double unused = 0;
  const bench::Rounds whole = bench::Alternate(
      kRounds, [&] { return OursMs(source, base + "-ours.mp4", unused); },
      [&] { return bench::PeerMs(source, base + "-peer.mp4", unused); });
  const Source hours = LongSource(source);
  for (AVCodecParameters*& parameters : source.parameters) avcodec_parameters_free(&parameters);
  // The finish alone, or -1 when the run failed.
  const bench::Rounds finishes = bench::Alternate(
      kRounds,
      [&] {
        double finishMs = -1;
        return OursMs(hours, base + "-ours-long.mp4", finishMs) > 0 ? finishMs : -1;
      },
      [&] {
        double finishMs = -1;
        return bench::PeerMs(hours, base + "-peer-long.mp4", finishMs) > 0 ? finishMs : -1;
      });
  for (AVCodecParameters* parameters : hours.parameters) avcodec_parameters_free(&parameters);

  const bench::RoundsTable table("ms", kRounds, 44);
  const double speed = 1 / whole.Ratio().median;  // relative to the peer
  table.Row("300 s 1080p into MP4, movie box ahead", whole, "mp4 muxer +faststart",
            !whole.Failed() && speed >= 0.8 ? "target 0.8 of the peer's speed: met"
                                            : "target 0.8 of the peer's speed: MISSED");
  table.Row("finishing 3 h at 30 pictures a second", finishes, "fast-start pass (av_write_trailer)",
            !finishes.Failed() && finishes.Ratio().median <= 1 ? "target no slower: met" : "target no slower: MISSED");
  return whole.Failed() || finishes.Failed() ? 1 : 0;
}
