// The muxer instance over a generated 300 s 1080p H.264 + AAC transport
// stream in /dev/shm, demuxed once by libavformat into memory: every packet
// put into CZemMuxerImpl, whose writer thread writes a fast-start MP4 file,
// beside libavformat's mp4 muxer with movflags=+faststart, called directly
// on the same packets in the same run. Both write to /dev/shm; each figure
// is the median of alternating rounds with their spread, in milliseconds;
// the muxer's diagnostic lines and libavformat's notes are left out. It also prints how long
// the writer slept while a queue was full (it should never have to).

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
#include "ZemMuxer.h"
#include "ZemMuxer/instance/CZemMuxerImpl.h"
#include "platform/text/Utf.h"
#include "platform/win/DebugOutput.h"

namespace {

using bench::Packet;
using bench::Source;

constexpr int kRounds = 5;

// The whole run through a muxer instance in milliseconds: puts on this
// thread, the writer thread writing, Flush and Close, with the flags the
// encode engine passes for a fast-start file.
double OursMs(const Source& source, const std::string& path, ULONGLONG& sleptMs) {
  bool ok = false;
  const std::wstring wide = platform::Utf8ToWide(path);
  const double ms = bench::TimedMs([&] {
    CZemMuxerImpl muxer;
    tagZemSystemStreamInfo info{};
    info.pOutputPath = wide.c_str();
    info.OutputType = ZemOutput_Mp4;
    info.Flags = 0x135;
    info.SplitSizeKB = 0x3fffff;
    info.Mp4ExtraValue = 0x10000;
    if (muxer.TakeParameters(info) != S_OK) return;
    tagZemVideoStreamInfo video{};
    video.Size = sizeof video;
    video.VideoType = 384;
    video.VideoSubtype = 2;
    video.Unused16 = -1;
    video.CodedWidth = video.DisplayWidth = 1920;
    video.CodedHeight = 1088;
    video.DisplayHeight = 1080;
    video.BitRate = 8000000;
    video.AspectX = video.AspectY = 1;
    video.FrameRateNumerator = 25;
    video.FrameRateDenominator = 1;
    video.Duration = 300ull * 90000;
    tagZemAudioStreamInfo audio{};
    audio.Size = sizeof audio;
    audio.StreamId = 1;
    audio.Channels = 2;
    audio.BitsPerSample = 16;
    audio.SamplingRate = 48000;
    audio.BitRate = 192000;
    audio.AudioType = kZemAudioTypeAdts;
    if (FAILED(muxer.AddVideoStream(0, video)) || FAILED(muxer.AddAudioStream(0, audio)) || muxer.Start() != S_OK)
      return;
    bool put = true;
    for (const Packet& packet : source.packets) {
      const AVRational base = source.timeBase[packet.stream];
      tagZemMediaSample sample{sizeof sample,
                               packet.stream == 0 ? 0u : 8u,
                               av_rescale_q(packet.pts, base, {1, 90000}),
                               packet.stream == 0 ? av_rescale_q(packet.dts, base, {1, 90000}) : -1,
                               packet.data.data(),
                               static_cast<std::int32_t>(packet.data.size()),
                               0};
      HRESULT result = E_OUTOFMEMORY;
      while (result == E_OUTOFMEMORY)
        result = packet.stream == 0 ? muxer.PutVideo(0, &sample) : muxer.PutAudio(0, &sample);
      put = put && result == S_OK;
    }
    ok = put && muxer.Flush() == S_OK;
    sleptMs = muxer.FullQueueSleepMs();
    ok = muxer.Close() == S_OK && ok;
  });
  unlink(path.c_str());
  return ok ? ms : -1;
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  platform::SetDebugOutputSink([](const std::wstring&) {});
  const std::string base = "/dev/shm/ZemInstanceBench-" + std::to_string(getpid());
  const std::string stream = base + ".ts";
  Source source;
  if (!bench::DemuxedWorkload(stream, source)) return 1;
  std::printf("%zu packets\n", source.packets.size());
  ULONGLONG slept = 0;
  ULONGLONG mostSlept = 0;
  double unused = 0;
  const bench::Rounds rounds = bench::Alternate(
      kRounds,
      [&] {
        const double ms = OursMs(source, base + "-ours.mp4", slept);
        mostSlept = std::max(mostSlept, slept);
        return ms;
      },
      [&] { return bench::PeerMs(source, base + "-peer.mp4", unused); });
  for (AVCodecParameters*& parameters : source.parameters) avcodec_parameters_free(&parameters);

  const bench::RoundsTable table("ms", kRounds, 44);
  const double speed = 1 / rounds.Ratio().median;  // relative to the peer
  table.Row("300 s 1080p through the writer thread", rounds, "mp4 muxer +faststart",
            !rounds.Failed() && speed >= 0.8 ? "target 0.8 of the peer's speed: met"
                                             : "target 0.8 of the peer's speed: MISSED");
  std::printf("writer's sleep while a queue was full: %llu ms (should be 0)\n",
              static_cast<unsigned long long>(mostSlept));
  return rounds.Failed() ? 1 : 0;
}
