// H.264 + AAC MP4 files of 150, 300 and 600 s at 20 Mbit/s remuxed to MP4,
// whole and from 10 % to 90 % of their length: through the remux engine's
// MP4 source engine into the codec SDK's MP4 multiplexer (the record's
// default, MultiplexerType 0, which writes through libavformat's "mp4"), and
// through libavformat reading and writing the same streams with stream copy,
// called directly, the section from the key picture before its start, the
// two in alternating rounds. Figures in MB of source per second, medians
// with their spread; target ratio at least 1 (ours over the peer's). The
// sources are made in a temporary folder (VYRA_BENCH_DIR or the system's),
// only when the volume has room for them and the outputs. Lengths in
// seconds given on the command line (each at least the 30 s clip, rounded
// down to whole clips) replace the three.

#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "StreamCopyPeer.h"
#include "TeskRemuxer/mp4source/CMp4FileSourceEngine.h"
#include "platform/text/Utf.h"

namespace {

constexpr double kTargetRatio = 1.0;
constexpr int kRounds = 5;
constexpr int kClipSeconds = 30;
constexpr std::uintmax_t kBytesPerSecond = 20'000'000 / 8;
constexpr std::int64_t kTicksPerSecond = 27'000'000;

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A stretch of the source in seconds; a negative end: to the end.
struct Section {
  double begin;
  double end;
};

// Milliseconds for the engine to remux source into output, or -1.
double OursMs(const std::string& source, const std::string& output, const Section& section) {
  RemuxEngineSettings settings;
  settings.sourcePath = platform::Utf8ToWide(source);
  settings.outputPath = platform::Utf8ToWide(output);
  settings.overwrite = 1;
  settings.mp4Param = std::make_shared<TeskMp4ContainerParam>();
  if (section.end >= 0) {
    settings.in = static_cast<INT64>(section.begin * kTicksPerSecond);
    settings.out = static_cast<INT64>(section.end * kTicksPerSecond);
  }
  bool done = false;
  const double ms = bench::TimedMs([&] {
    ITeskFileRemuxerEngine* engine = nullptr;
    if (FAILED(CreateMp4FileSourceEngine(settings, &engine))) return;
    if (SUCCEEDED(engine->Start()))
      while (engine->GetState() < TeskRemuxerEngineState_Done && engine->GetState() >= 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    done = engine->GetState() == TeskRemuxerEngineState_Done;
    engine->Release();
  });
  return done ? ms : -1;
}

// Milliseconds for libavformat to copy the packets of the section into
// output, or -1: from the key picture before its begin, each stream until
// a packet shown at its end.
double PeerMs(const std::string& source, const std::string& output, const Section& section) {
  std::vector<bool> ended;
  std::size_t endedCount = 0;
  return bench::StreamCopyMs(
      source, output, section.end >= 0 ? section.begin : -1.0, [&](AVFormatContext& out, AVPacket& packet) {
        ended.resize(out.nb_streams, false);
        const auto index = static_cast<std::size_t>(packet.stream_index);
        if (section.end >= 0 && packet.pts != AV_NOPTS_VALUE &&
            static_cast<double>(packet.pts) * av_q2d(out.streams[index]->time_base) >= section.end && !ended[index]) {
          ended[index] = true;
          ++endedCount;
        }
        if (endedCount == ended.size()) return bench::PacketFate::Stop;
        return ended[index] ? bench::PacketFate::Drop : bench::PacketFate::Write;
      });
}

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);
  std::vector<int> lengths = {150, 300, 600};
  if (argc > 1) lengths.clear();
  for (int i = 1; i < argc; ++i) lengths.push_back(std::atoi(argv[i]));
  // The sources are whole loops of the clip; a loop count under 0 would
  // make ffmpeg loop for ever.
  for (const int seconds : lengths)
    if (seconds < kClipSeconds) {
      std::fprintf(stderr, "a length must be at least %d s, not %d\n", kClipSeconds, seconds);
      return 1;
    }
  std::uintmax_t needed = 0;
  for (const int seconds : lengths) needed += 3 * static_cast<std::uintmax_t>(seconds) * kBytesPerSecond;
  const char* base = std::getenv("VYRA_BENCH_DIR");
  std::string pattern = std::string(base ? base : "/tmp") + "/vyra-mp4-remux-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return 1;
  const std::filesystem::path folder = pattern;
  struct statvfs volume {};
  if (statvfs(folder.c_str(), &volume) != 0 ||
      static_cast<std::uintmax_t>(volume.f_bavail) * volume.f_frsize < needed) {
    std::printf("not enough free space in %s for the sources and their outputs; skipped\n", folder.c_str());
    std::filesystem::remove_all(folder);
    return 0;
  }
  const std::string clip = (folder / "clip.mp4").string();
  // B pictures and a key picture every second, as a camera records.
  if (!Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=duration=" + std::to_string(kClipSeconds) +
           ":size=1920x1080:rate=25 -f lavfi -i sine=duration=" + std::to_string(kClipSeconds) +
           ":sample_rate=48000 -c:v libx264 -preset ultrafast -x264-params bframes=2 -b:v 20M -maxrate 20M "
           "-bufsize 20M -g 25 -c:a aac " +
           clip)) {
    std::filesystem::remove_all(folder);
    return 1;
  }
  std::printf("H.264 1080p25 + AAC MP4 at 20 Mbit/s remuxed to MP4; target ratio %.2f\n", kTargetRatio);
  const bench::RoundsTable table("MB/s", kRounds, 30);
  bool ok = true;
  for (const int seconds : lengths) {
    const std::string source = (folder / ("source-" + std::to_string(seconds) + ".mp4")).string();
    if (!Run("ffmpeg -nostdin -loglevel error -y -stream_loop " + std::to_string(seconds / kClipSeconds - 1) + " -i " +
             clip + " -c copy " + source)) {
      ok = false;
      break;
    }
    for (const Section& section : {Section{0, -1}, Section{0.1 * seconds, 0.9 * seconds}}) {
      const bool whole = section.end < 0;
      const double megabytes = static_cast<double>(std::filesystem::file_size(source)) / 1e6 * (whole ? 1.0 : 0.8);
      std::uintmax_t ourBytes = 0, peerBytes = 0;
      const bench::Rounds rounds = bench::Alternate(
          kRounds,
          [&] {
            return bench::RemuxedMs(folder / "ours.mp4", ourBytes,
                                    [&](const std::string& output) { return OursMs(source, output, section); });
          },
          [&] {
            return bench::RemuxedMs(folder / "peer.mp4", peerBytes,
                                    [&](const std::string& output) { return PeerMs(source, output, section); });
          });
      ok = ok && !rounds.Failed();
      const bench::Rounds rates = rounds.PerSecond(megabytes);
      char what[48];
      std::snprintf(what, sizeof what, "%d s, %s", seconds, whole ? "whole file" : "10-90 %");
      char note[96];
      std::snprintf(note, sizeof note, "%.0f MB out against %.0f MB; target %s", static_cast<double>(ourBytes) / 1e6,
                    static_cast<double>(peerBytes) / 1e6,
                    !rounds.Failed() && rates.Ratio().median >= kTargetRatio ? "met" : "MISSED");
      table.Row(what, rates, "libavformat stream copy", note);
    }
    std::filesystem::remove(source);
  }
  std::filesystem::remove_all(folder);
  return ok ? 0 : 1;
}
