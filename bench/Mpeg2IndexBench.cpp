// The index pass of the MPEG-2 demuxer over a generated 60 s 1080i MPEG-2
// transport stream (about 110 MB, with MPEG audio): the demuxer's open in
// index mode reads every packet once and keeps its times, position and key
// flag. Beside it, in the same process, libavformat's demuxer called
// directly reads every packet of the same file with av_read_frame and keeps
// the same three things of each in a vector. The two take turns over three
// rounds, the side that starts changing each round; each side's median and
// the spread of its rounds are printed in ms and in MB/s, with the median
// of the per-round ratios. The open without index mode, its median of
// three runs with their spread, shows what the pass itself costs.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "RunFfmpeg.h"
#include "platform/codecsdk/Mpeg2Demux.h"
#include "platform/text/Utf.h"

namespace {

constexpr int kRounds = 3;
constexpr std::int64_t kSeconds = 60;
constexpr std::int64_t kTicksPerSecond = 27'000'000;
using bench::Clock;

bool MakeFile(const std::string& path) {
  return bench::RunFfmpeg({"-f",       "lavfi",      "-i",       "testsrc2=size=1920x1080:rate=25:duration=60",
                           "-f",       "lavfi",      "-i",       "sine=frequency=440:sample_rate=48000:duration=60",
                           "-map",     "0",          "-map",     "1",
                           "-c:v",     "mpeg2video", "-flags",   "+ilme+ildct",
                           "-b:v",     "15M",        "-maxrate", "15M",
                           "-bufsize", "4M",         "-g",       "12",
                           "-bf",      "2",          "-c:a",     "mp2",
                           "-f",       "mpegts",     path});
}

// An external I/O record over one local file, read with pread.
struct LocalFile {
  int descriptor = -1;
  std::uint64_t position = 0;
};

HRESULT OpenLocal(void* context, const char*, void** handle) {
  *handle = context;
  return S_OK;
}
HRESULT OpenLocalW(void* context, const wchar_t*, void** handle) {
  *handle = context;
  return S_OK;
}
std::uint32_t SeekLocal(void*, void* handle, std::uint64_t position) {
  static_cast<LocalFile*>(handle)->position = position;
  return 0;
}
std::uint32_t ReadLocal(void*, void* handle, std::uint8_t* buffer, std::uint32_t count) {
  auto* file = static_cast<LocalFile*>(handle);
  const ssize_t got = pread(file->descriptor, buffer, count, static_cast<off_t>(file->position));
  if (got <= 0) return 0;
  file->position += static_cast<std::uint64_t>(got);
  return static_cast<std::uint32_t>(got);
}
void CloseLocal(void*, void** handle) { *handle = nullptr; }

// Seconds for the demuxer's open, or a negative value when it failed.
double TimeOpen(const std::string& path, bool indexed) {
  LocalFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.descriptor < 0) return -1;
  struct stat status {};
  ::fstat(file.descriptor, &status);
  const platform::codecsdk::ExternalIo io{
      &OpenLocal, &OpenLocalW, &SeekLocal, &ReadLocal, &CloseLocal, static_cast<std::uint64_t>(status.st_size), &file};
  platform::codecsdk::Mpeg2DemuxSettings settings;
  settings.noIndexMode = !indexed;
  std::unique_ptr<platform::codecsdk::Mpeg2Demux> demux;
  const std::wstring wide = platform::Utf8ToWide(path);
  const auto start = Clock::now();
  const HRESULT hr =
      platform::codecsdk::Mpeg2Demux::Open(io, wide.c_str(), settings, {nullptr, nullptr}, {nullptr, nullptr}, demux);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ::close(file.descriptor);
  if (FAILED(hr) || demux->Indexed() != indexed) return -1;
  // The index must have reached the last picture: the video lasts 60 s.
  std::int32_t streams = 0;
  if (FAILED(demux->GetProgramStreamCount(0, &streams))) return -1;
  for (std::int32_t stream = 0; stream < streams; ++stream) {
    platform::codecsdk::Mpeg2StreamFormat format;
    if (SUCCEEDED(demux->GetStreamFormat(0, stream, format)) && format.video && indexed &&
        format.duration != kSeconds * kTicksPerSecond) {
      std::fprintf(stderr, "the index covers %lld ticks of video\n", static_cast<long long>(format.duration));
      return -1;
    }
  }
  return seconds;
}

// An index entry as libavformat's user keeps it.
struct PacketEntry {
  std::int64_t dts;
  std::int64_t position;
  bool key;
};

// Seconds for libavformat to read every packet of the file, keeping each
// one's time, position and key flag; a negative value when it failed.
double TimeLibavformatIndex(const std::string& path) {
  const auto start = Clock::now();
  AVFormatContext* context = nullptr;
  if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return -1;
  std::vector<PacketEntry> index;
  AVPacket* packet = av_packet_alloc();
  bool ok = packet != nullptr;
  while (ok && av_read_frame(context, packet) >= 0) {
    index.push_back({packet->dts, packet->pos, (packet->flags & AV_PKT_FLAG_KEY) != 0});
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&context);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return ok && !index.empty() ? seconds : -1;
}

// The milliseconds of kRounds opens without index mode; empty when one
// failed.
std::vector<double> OpensWithoutIndexMs(const std::string& path) {
  std::vector<double> opens;
  for (int round = 0; round < kRounds; ++round) {
    const double seconds = TimeOpen(path, false);
    if (seconds < 0) return {};
    opens.push_back(seconds * 1000);
  }
  return opens;
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "Mpeg2IndexBench";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "large.ts").string();
  if (!MakeFile(path)) {
    std::fprintf(stderr, "ffmpeg could not make the benchmark file\n");
    return 1;
  }
  const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  // In milliseconds; a failure stays negative.
  const bench::Rounds rounds = bench::Alternate(
      kRounds, [&] { return TimeOpen(path, true) * 1000; }, [&] { return TimeLibavformatIndex(path) * 1000; });
  const std::vector<double> plain = OpensWithoutIndexMs(path);
  std::filesystem::remove_all(folder);
  if (rounds.Failed() || plain.empty()) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }
  std::printf("%.1f MB file\n", megabytes);
  const bench::RoundsTable table("ms", kRounds, 28);
  table.Row("index scan", rounds, "av_read_frame of every packet, kept in a vector");
  const bench::RoundsTable rates("MB/s", kRounds, 28);
  rates.Row("index scan", rounds.PerSecond(megabytes), "av_read_frame of every packet, kept in a vector");
  std::printf("%-28s %s ms (the open without the index pass)\n", "open without index",
              bench::SpreadText(bench::SpreadOf(plain)).c_str());
  return 0;
}
