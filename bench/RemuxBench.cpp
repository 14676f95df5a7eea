// A 3 GB H.264 + AAC transport stream remuxed to MP4 and to a transport
// stream: through the remux engine's MPEG-2 source engine (the codec-SDK
// stand-ins' demuxer and multiplexers) and through libavformat reading and
// writing the same streams with stream copy, called directly. Figures in
// MB of source per second; target ratio at least 0.7 (ours over the
// peer's). The source is made in a temporary folder (VYRA_BENCH_DIR or the
// system's), only when the volume has room for it and both outputs.

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "BenchTable.h"
#include "TeskRemuxer/mpeg2source/CMp2FileSourceEngine.h"
#include "platform/text/Utf.h"

namespace {

constexpr std::uintmax_t kSourceBytes = 3'000'000'000;
constexpr double kTargetRatio = 0.7;

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Milliseconds for the engine to remux source into output, or -1.
double OursMs(const std::string& source, const std::string& output, bool transportStream) {
  RemuxEngineSettings settings;
  settings.sourcePath = platform::Utf8ToWide(source);
  settings.outputPath = platform::Utf8ToWide(output);
  settings.overwrite = 1;
  if (transportStream)
    settings.mptsParam = std::make_shared<TeskMptsContainerParam>();
  else
    settings.mp4Param = std::make_shared<TeskMp4ContainerParam>();
  return bench::TimedMs([&] {
    ITeskFileRemuxerEngine* engine = nullptr;
    if (FAILED(CreateMp2FileSourceEngine(settings, &engine))) return;
    if (SUCCEEDED(engine->Start()))
      while (engine->GetState() < TeskRemuxerEngineState_Done && engine->GetState() >= 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine->Release();
  });
}

// Milliseconds for libavformat to copy every packet of source into output.
double PeerMs(const std::string& source, const std::string& output) {
  return bench::TimedMs([&] {
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, source.c_str(), nullptr, nullptr) < 0) return;
    avformat_find_stream_info(in, nullptr);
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
      while (av_read_frame(in, packet) >= 0) {
        av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base,
                             out->streams[packet->stream_index]->time_base);
        av_interleaved_write_frame(out, packet);
      }
      av_packet_free(&packet);
      av_write_trailer(out);
      avio_closep(&out->pb);
    }
    avformat_free_context(out);
    avformat_close_input(&in);
  });
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  const char* base = std::getenv("VYRA_BENCH_DIR");
  std::string pattern = std::string(base ? base : "/tmp") + "/vyra-remux-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return 1;
  const std::filesystem::path folder = pattern;
  struct statvfs volume {};
  if (statvfs(folder.c_str(), &volume) != 0 ||
      static_cast<std::uintmax_t>(volume.f_bavail) * volume.f_frsize < 4 * kSourceBytes) {
    std::printf("not enough free space in %s for a %.1f GB source and its outputs; skipped\n", folder.c_str(),
                static_cast<double>(kSourceBytes) / 1e9);
    std::filesystem::remove_all(folder);
    return 0;
  }
  const std::string clip = (folder / "clip.ts").string();
  const std::string source = (folder / "source.ts").string();
  // A minute at 20 Mbit/s, repeated until the source reaches its size.
  if (!Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=duration=60:size=1920x1080:rate=25 -f lavfi -i "
           "sine=duration=60:sample_rate=48000 -c:v libx264 -preset ultrafast -b:v 20M -g 25 -c:a aac -f mpegts " +
           clip)) {
    std::filesystem::remove_all(folder);
    return 1;
  }
  const std::uintmax_t clipBytes = std::filesystem::file_size(clip);
  const std::uintmax_t loops = kSourceBytes / clipBytes;
  if (!Run("ffmpeg -nostdin -loglevel error -y -stream_loop " + std::to_string(loops) + " -i " + clip +
           " -c copy -f mpegts " + source)) {
    std::filesystem::remove_all(folder);
    return 1;
  }
  const double megabytes = static_cast<double>(std::filesystem::file_size(source)) / 1e6;
  std::printf("%.0f MB H.264 + AAC transport stream remuxed; target ratio %.2f\n", megabytes, kTargetRatio);
  const bench::Table table("MB/s", 24);
  bool ok = true;
  for (const bool transportStream : {false, true}) {
    const std::string extension = transportStream ? ".m2ts" : ".mp4";
    const double ours = megabytes / (OursMs(source, (folder / ("ours" + extension)).string(), transportStream) / 1000);
    std::filesystem::remove(folder / ("ours" + extension));
    const double peer = megabytes / (PeerMs(source, (folder / ("peer" + extension)).string()) / 1000);
    std::filesystem::remove(folder / ("peer" + extension));
    const bool met = ours > 0 && peer > 0 && ours / peer >= kTargetRatio;
    ok = ok && ours > 0 && peer > 0;
    table.Row(transportStream ? "TS to TS" : "TS to MP4", ours, peer, "libavformat stream copy",
              met ? "target met" : "target MISSED");
  }
  std::filesystem::remove_all(folder);
  return ok ? 0 : 1;
}
