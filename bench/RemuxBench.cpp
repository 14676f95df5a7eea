// A 3 GB H.264 + AAC transport stream remuxed to MP4 and to a transport
// stream: through the remux engine's MPEG-2 source engine (the codec-SDK
// stand-ins' demuxer and multiplexers) and through libavformat reading and
// writing the same streams with stream copy, called directly, the two in
// alternating rounds. Both write the same kind of output: the transport
// stream at a variable rate (the record's start value, bUseVBR 1, against
// the mpegts muxer without a mux rate), each ".m2ts". Figures in MB of
// source per second, medians with their spread; target ratio at least 1
// (ours over the peer's). The source is made in a temporary folder (VYRA_BENCH_DIR or the
// system's), only when the volume has room for it and both outputs.
// Before the runs, the demuxer's index pass over byte ranges at once is
// checked once against its read from the start: the same packets, entry by
// entry.

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "StreamCopyPeer.h"
#include "TeskRemuxer/mpeg2source/CMp2FileSourceEngine.h"
#include "common/codecsdk/CMCExtIO.h"
#include "platform/codecsdk/Mpeg2Demux.h"
#include "platform/codecsdk/engine/Mpeg2DemuxRangeIndex.h"
#include "platform/text/Utf.h"

namespace {

constexpr std::uintmax_t kSourceBytes = 3'000'000'000;
constexpr double kTargetRatio = 1.0;
constexpr int kRounds = 3;

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Milliseconds for the engine to remux source into output, or -1.
double OursMs(const std::string& source, const std::string& output, bool transportStream) {
  RemuxEngineSettings settings;
  settings.sourcePath = platform::Utf8ToWide(source);
  settings.outputPath = platform::Utf8ToWide(output);
  settings.overwrite = 1;
  if (transportStream) {
    auto container = std::make_shared<TeskMptsContainerParam>();
    container->bUseVBR = 1;
    settings.mptsParam = container;
  } else {
    settings.mp4Param = std::make_shared<TeskMp4ContainerParam>();
  }
  bool done = false;
  const double ms = bench::TimedMs([&] {
    ITeskFileRemuxerEngine* engine = nullptr;
    if (FAILED(CreateMp2FileSourceEngine(settings, &engine))) return;
    if (SUCCEEDED(engine->Start()))
      while (engine->GetState() < TeskRemuxerEngineState_Done && engine->GetState() >= 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    done = engine->GetState() == TeskRemuxerEngineState_Done;
    engine->Release();
  });
  return done ? ms : -1;
}

// Where the looped source's copies meet, a decode time may repeat or go
// back; like the ffmpeg program, the peer moves it just past the last one
// the muxer took (to it, for a muxer that allows equal times).
void KeepDtsRising(AVPacket& packet, std::int64_t& last, int muxerFlags) {
  if (packet.dts == AV_NOPTS_VALUE) return;
  if (last != AV_NOPTS_VALUE) {
    const std::int64_t least = last + ((muxerFlags & AVFMT_TS_NONSTRICT) ? 0 : 1);
    if (packet.dts < least) {
      if (packet.pts != AV_NOPTS_VALUE && packet.pts < least) packet.pts = least;
      packet.dts = least;
    }
  }
  last = packet.dts;
}

// Milliseconds for libavformat to copy every packet of source into output,
// or -1.
double PeerMs(const std::string& source, const std::string& output) {
  std::vector<std::int64_t> lastDts;
  return bench::StreamCopyMs(source, output, -1.0, [&](AVFormatContext& out, AVPacket& packet) {
    lastDts.resize(out.nb_streams, AV_NOPTS_VALUE);
    KeepDtsRising(packet, lastDts[static_cast<std::size_t>(packet.stream_index)], out.oformat->flags);
    return bench::PacketFate::Write;
  });
}

namespace codecsdk = platform::codecsdk;

bool SameMarks(const std::vector<codecsdk::ImportPacketMark>& a, const std::vector<codecsdk::ImportPacketMark>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.pts == y.pts && x.dts == y.dts && x.duration == y.duration && x.position == y.position &&
           x.size == y.size && x.key == y.key && x.stamped == y.stamped && x.hidden == y.hidden;
  });
}

// Whether the index pass over the engine's byte ranges gives the packets
// of the read from the start; prints how long each took.
bool RangeIndexMatches(const std::string& source) {
  const std::wstring path = platform::Utf8ToWide(source);
  CMCExtIO io(nullptr, nullptr);
  if (FAILED(io.Init(path.c_str()))) return false;
  const codecsdk::ReadFailureCB failed{&CMCExtIO::ReadFailed, &io};
  std::unique_ptr<codecsdk::ExternalIoInput> input;
  std::vector<codecsdk::ImportPacketTable> fromStart;
  codecsdk::Mpeg2IndexSource ranges{io, path.c_str(), codecsdk::Mpeg2Demux::kFormats, {}, failed, {}, 0};
  const double serialMs = bench::TimedMs([&] {
    if (FAILED(codecsdk::ExternalIoInput::Open(io, path.c_str(), codecsdk::Mpeg2Demux::kFormats, {}, failed, input)) ||
        avformat_find_stream_info(input->Format(), nullptr) < 0)
      return;
    AVFormatContext* format = input->Format();
    fromStart.resize(format->nb_streams);
    for (unsigned i = 0; i < format->nb_streams; ++i) ranges.streamIds.push_back(format->streams[i]->id);
    AVPacket* packet = av_packet_alloc();
    while (packet && av_read_frame(format, packet) >= 0) {
      fromStart[static_cast<std::size_t>(packet->stream_index)].Add(*packet);
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
  });
  std::int64_t packetSize = 0;
  if (!input || av_opt_get_int(input->Format(), "ts_packetsize", AV_OPT_SEARCH_CHILDREN, &packetSize) < 0) return false;
  ranges.packetSize = static_cast<std::int32_t>(packetSize);
  std::vector<codecsdk::ImportPacketTable> joined;
  HRESULT hr = E_FAIL;
  const double rangesMs = bench::TimedMs([&] {
    hr = codecsdk::ReadIndexInRanges(ranges, CMp2FileSourceEngine::kIndexRangeBytes,
                                     codecsdk::Mpeg2DemuxSettings{}.maxIndexedPackets, joined);
  });
  std::printf("index pass: %.0f ms from the start, %.0f ms over byte ranges\n", serialMs, rangesMs);
  if (hr != S_OK || joined.size() != fromStart.size()) return false;
  for (std::size_t i = 0; i < joined.size(); ++i) {
    if (!SameMarks(joined[i].Packets(), fromStart[i].Packets())) return false;
  }
  return true;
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
  if (!RangeIndexMatches(source)) {
    std::printf("the index pass over byte ranges differs from the read from the start\n");
    std::filesystem::remove_all(folder);
    return 1;
  }
  const bench::RoundsTable table("MB/s", kRounds, 24);
  bool ok = true;
  for (const bool transportStream : {false, true}) {
    const std::string extension = transportStream ? ".m2ts" : ".mp4";
    std::uintmax_t ourBytes = 0, peerBytes = 0;
    const bench::Rounds rounds = bench::Alternate(
        kRounds,
        [&] {
          return bench::RemuxedMs(folder / ("ours" + extension), ourBytes,
                                  [&](const std::string& output) { return OursMs(source, output, transportStream); });
        },
        [&] {
          return bench::RemuxedMs(folder / ("peer" + extension), peerBytes,
                                  [&](const std::string& output) { return PeerMs(source, output); });
        });
    ok = ok && !rounds.Failed();
    const bench::Rounds rates = rounds.PerSecond(megabytes);
    char note[96];
    std::snprintf(note, sizeof note, "%.0f MB out against %.0f MB; target %s", static_cast<double>(ourBytes) / 1e6,
                  static_cast<double>(peerBytes) / 1e6,
                  !rounds.Failed() && rates.Ratio().median >= kTargetRatio ? "met" : "MISSED");
    table.Row(transportStream ? "TS to TS, VBR" : "TS to MP4", rates,
              transportStream ? "libavformat stream copy, mpegts without muxrate" : "libavformat stream copy", note);
  }
  std::filesystem::remove_all(folder);
  return ok ? 0 : 1;
}
