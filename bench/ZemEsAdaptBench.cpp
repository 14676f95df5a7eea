// The MP4 adaptation of H.264 access units (AdjustVideoData: byte stream to
// 4-byte lengths, parameter sets to the store) over every video unit of a
// generated 300 s 1080p H.264 stream in /dev/shm, demuxed once by
// libavformat into memory. Beside it, in the same process, libavcodec's
// h264_metadata bitstream filter, called directly through
// av_bsf_send_packet/av_bsf_receive_packet, takes the same packets (it
// parses every NAL unit and changes nothing). Both are MB/s of unit bytes,
// each the median of five rounds alternating with the other's, with their
// spread.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "RunFfmpeg.h"
#include "ZemMuxer/mp4/VideoSampleAdapter.h"

namespace {

constexpr int kRounds = 5;

// The video packets of the file, and its stream parameters for the filter.
struct Stream {
  std::vector<std::vector<std::uint8_t>> units;
  AVCodecParameters* parameters = nullptr;
  AVRational timeBase{1, 90000};
};

bool Demux(const std::string& path, Stream& stream) {
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return false;
  bool ok = avformat_find_stream_info(input, nullptr) >= 0;
  const int video = ok ? av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
  if (video >= 0) {
    stream.parameters = avcodec_parameters_alloc();
    avcodec_parameters_copy(stream.parameters, input->streams[video]->codecpar);
    stream.timeBase = input->streams[video]->time_base;
    AVPacket* packet = av_packet_alloc();
    while (packet != nullptr && av_read_frame(input, packet) >= 0) {
      if (packet->stream_index == video) stream.units.emplace_back(packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
  }
  avformat_close_input(&input);
  return video >= 0 && !stream.units.empty();
}

double OursMs(const Stream& stream) {
  UMC::VideoSampleAdapter adapter;
  if (adapter.Init(384, false) != UMC::UMC_OK) return -1;
  std::vector<std::vector<std::uint8_t>> units = stream.units;  // the adaptation reads the caller's bytes
  bool ok = true;
  std::uint64_t out = 0;
  const double ms = bench::TimedMs([&] {
    for (std::vector<std::uint8_t>& unit : units) {
      UMC::MediaData data;
      data.AttachBuffer(unit.data(), unit.size());
      data.SetDataSize(unit.size());
      UMC::MediaData* sample = &data;
      ok = ok && adapter.AdjustVideoData(sample) == UMC::UMC_OK;
      out += sample->DataSize();
    }
  });
  return ok && out > 0 ? ms : -1;
}

double PeerMs(const Stream& stream) {
  const AVBitStreamFilter* filter = av_bsf_get_by_name("h264_metadata");
  AVBSFContext* context = nullptr;
  if (filter == nullptr || av_bsf_alloc(filter, &context) < 0) return -1;
  avcodec_parameters_copy(context->par_in, stream.parameters);
  context->time_base_in = stream.timeBase;
  if (av_bsf_init(context) < 0) {
    av_bsf_free(&context);
    return -1;
  }
  // The packets are made before the clock starts, as our units are copied.
  std::vector<AVPacket*> packets;
  for (const std::vector<std::uint8_t>& unit : stream.units) {
    AVPacket* packet = av_packet_alloc();
    av_new_packet(packet, static_cast<int>(unit.size()));
    std::copy(unit.begin(), unit.end(), packet->data);
    packets.push_back(packet);
  }
  AVPacket* out = av_packet_alloc();
  bool ok = true;
  const double ms = bench::TimedMs([&] {
    for (AVPacket* packet : packets) {
      ok = ok && av_bsf_send_packet(context, packet) >= 0;
      while (av_bsf_receive_packet(context, out) >= 0) av_packet_unref(out);
    }
  });
  av_packet_free(&out);
  for (AVPacket* packet : packets) av_packet_free(&packet);
  av_bsf_free(&context);
  return ok ? ms : -1;
}

}  // namespace

int main() {
  const std::string path = "/dev/shm/ZemEsAdaptBench-" + std::to_string(getpid()) + ".ts";
  const bool made = bench::RunFfmpeg({"-f",
                                      "lavfi",
                                      "-i",
                                      "testsrc2=size=1920x1080:rate=25:duration=300",
                                      "-c:v",
                                      "libx264",
                                      "-preset",
                                      "veryfast",
                                      "-b:v",
                                      "8M",
                                      "-bf",
                                      "2",
                                      "-g",
                                      "50",
                                      "-threads",
                                      "6",
                                      "-x264-params",
                                      "aud=1",
                                      "-f",
                                      "mpegts",
                                      path});
  Stream stream;
  const bool read = made && Demux(path, stream);
  unlink(path.c_str());
  if (!read) {
    std::fprintf(stderr, "the stream could not be made or read\n");
    return 1;
  }
  std::uint64_t bytes = 0;
  for (const auto& unit : stream.units) bytes += unit.size();
  std::printf("%zu video units, %.1f MB\n", stream.units.size(), static_cast<double>(bytes) / 1e6);

  const bench::Rounds rounds = bench::Alternate(
      kRounds, [&] { return OursMs(stream); }, [&] { return PeerMs(stream); });
  avcodec_parameters_free(&stream.parameters);
  const bench::RoundsTable table("MB/s", kRounds);
  const bench::Rounds rates = rounds.PerSecond(static_cast<double>(bytes) / 1e6);
  table.Row("AdjustVideoData over every unit", rates, "h264_metadata",
            !rounds.Failed() && rates.Ratio().median >= 1.0 ? "target 1.0: met" : "target 1.0: MISSED");
  return rounds.Failed() ? 1 : 0;
}
