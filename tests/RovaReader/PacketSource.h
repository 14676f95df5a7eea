#pragma once
// A demuxer callback for decoder tests, fed with the real packets of one
// stream of a media file read with libavformat: each read hands the next
// packet with its presentation time in 27 MHz ticks. After the last packet
// it hands one empty sample (the end of the stream), or nothing.

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "RovaReader/contract/MCLLDemuxer.h"
#include "platform/com/ComObject.h"

struct SourcePacket {
  std::vector<std::uint8_t> data;
  std::int64_t time;
};

// The packets of the first stream of the media type ("video", "audio") in
// the file, in file order; empty when the file cannot be read.
std::vector<SourcePacket> ReadPackets(const std::string& path, const std::string& mediaType);

class PacketSource final : public platform::ComObject<IMCLLDemuxerCallback> {
 public:
  PacketSource(std::vector<SourcePacket> packets, bool endsWithEmptySample)
      : packets_(std::move(packets)), endsWithEmptySample_(endsWithEmptySample) {}

  INT ReadVideoSample(McSampleRecord* sample) noexcept override { return Next(sample); }
  INT ReadAudioSample(void*, McSampleRecord* sample) noexcept override { return Next(sample); }

  // Runs before each read with the index of the packet about to be read.
  std::function<void(std::size_t)> beforeRead;
  // Each sample is marked as one whole access unit, as an MP4 demuxer's are.
  bool wholeSamples = false;
  // The packets, by index, handed out as hidden samples (decoded only for
  // the pictures after them).
  std::set<std::size_t> hiddenPackets;
  int Reads() const { return reads_; }
  // The next read starts at packet index (a seek).
  void Rewind(std::size_t index) { next_ = index; }

 private:
  INT Next(McSampleRecord* sample);

  const std::vector<SourcePacket> packets_;
  const bool endsWithEmptySample_;
  std::size_t next_ = 0;
  std::atomic<int> reads_{0};
};
