/*
 * Loads one stream's packets into memory with libavformat, then hands them out as demuxer samples.
 * ReadPackets does all the file work up front, and Next only moves next_ over the stored packets,
 * whose bytes the samples are pointed at.
 */
#include "PacketSource.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <memory>

std::vector<SourcePacket> ReadPackets(const std::string& path, const std::string& mediaType) {
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return {};
  const std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> input(
      raw, [](AVFormatContext* context) { avformat_close_input(&context); });
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return {};
  const AVMediaType type = mediaType == "video" ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
  const int stream = av_find_best_stream(input.get(), type, -1, -1, nullptr, 0);
  if (stream < 0) return {};
  const AVRational base = input->streams[stream]->time_base;
  std::vector<SourcePacket> packets;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(input.get(), packet) >= 0) {
    if (packet->stream_index == stream) {
      // A packet without a presentation time takes its decoding time. In a 1/90000 time base, 3000
      // becomes 900000 ticks.
      const std::int64_t pts = packet->pts == AV_NOPTS_VALUE ? packet->dts : packet->pts;
      packets.push_back({std::vector<std::uint8_t>(packet->data, packet->data + packet->size),
                         av_rescale_q(pts, base, AVRational{1, 27000000})});
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return packets;
}

INT PacketSource::Next(McSampleRecord* sample) {
  ++reads_;
  // The hook runs before next_ is tested, so a Rewind inside it decides which packet this read
  // gives.
  if (beforeRead) beforeRead(next_);
  if (next_ < packets_.size()) {
    sample->SetHidden(hiddenPackets.contains(next_));
    const SourcePacket& packet = packets_[next_++];
    sample->SetData(packet.data.data());
    sample->SetSize(static_cast<std::uint32_t>(packet.data.size()));
    sample->SetTimeStamp(packet.time);
    sample->SetWhole(wholeSamples);
    return 0;
  }
  if (next_ == packets_.size() && endsWithEmptySample_) {
    // Stepping past the end makes the empty sample come once; later reads return 1 until a Rewind.
    ++next_;
    return 0;
  }
  return 1;
}
