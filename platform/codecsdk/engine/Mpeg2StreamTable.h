#pragma once
// The stream table behind Mpeg2Demux.h: the programs of an opened program
// or transport stream, each stream's media type, format details, first time
// and duration, and, in index mode, the packets of every stream read once
// (ImportPacketTable), whose times then give the first times and durations;
// without it, FFmpeg's estimate and the file's tail give them.

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codecsdk/engine/ImportPacketTable.h"
#include "platform/codecsdk/engine/Mpeg2DemuxRangeIndex.h"
#include "platform/codecsdk/records/Mpeg2StreamRecords.h"

namespace platform::codecsdk {

struct Mpeg2DemuxStream {
  int id = 0;
  AVRational timeBase{1, 90000};
  bool hdmv = false;
  bool isVideo = false;
  std::int64_t frameDuration = 0;  // in the time base
  Mpeg2StreamFormat format;
  McVideoFormat video{};
  McAudioFormat audio{};
  std::vector<std::uint8_t> config;
  std::shared_ptr<ImportPacketTable> packets;  // index mode only
};

struct Mpeg2StreamTable {
  std::vector<std::unique_ptr<Mpeg2DemuxStream>> streams;
  // Each program's streams, as indexes into streams.
  std::vector<std::vector<std::size_t>> programs;
};

// The streams and programs of the input's file, whose stream information
// was found; a file without a program table is one program of all streams.
void DescribeMpeg2Streams(const AVFormatContext& format, Mpeg2StreamTable& table);
// Without the index, the durations of a program stream's video streams
// from the pictures of the file's tail, read from a key picture on, where
// they end later than FFmpeg's estimate, which misses the pictures that
// begin inside the packet of another. E_ABORT when the interrupt cancelled
// the read.
HRESULT MeasureMpeg2VideoEnds(AVFormatContext* format, Mpeg2StreamTable& table);
// The index pass over the described streams, in byte ranges at once when the
// source is a transport stream of at least two ranges of rangeBytes (0: one
// thread), else on format from the start. S_FALSE when the file has more
// than maxPackets packets, E_ABORT when the source's interrupt cancelled it.
HRESULT IndexMpeg2Streams(AVFormatContext* format, Mpeg2IndexSource source, std::uint64_t rangeBytes,
                          std::size_t maxPackets, Mpeg2StreamTable& table);

}  // namespace platform::codecsdk
