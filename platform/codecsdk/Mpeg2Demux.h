#pragma once
// The codec SDK's MPEG-2 program and transport stream demuxer as the
// reader engine sees it: the programs of a file, the streams of each with
// the SDK's media type numbers, format details, first time stamp and
// duration, and a parser per stream. Stands in over FFmpeg's mpeg and
// mpegts demuxers, reading only through the external I/O record.
//
// In index mode the open reads the whole file once and keeps, for every
// stream, each packet's time stamps, position and whether it is a key
// picture; the stream parsers made by this demuxer share that index and
// seek by it. Without index mode the open reads only the file's head and
// tail, the times come from FFmpeg's estimate (a program stream's video
// ends where the last pictures of its tail end) and seeks search by time
// stamp.
// Time stamps are in 27 MHz ticks. One thread at a time.

extern "C" {
#include <libavformat/avio.h>
}

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/codecsdk/records/ExternalIo.h"
#include "platform/codecsdk/records/Mpeg2StreamRecords.h"

namespace platform::codecsdk {

class Mpeg2StreamParser;
struct Mpeg2DemuxStream;
struct Mpeg2StreamTable;

struct Mpeg2DemuxSettings {
  bool noIndexMode = false;
  // A file with more packets than this is not indexed (the index of a
  // crafted file of tiny packets would outgrow memory); it is read as
  // without index mode. About 17 hours of a typical recording.
  std::size_t maxIndexedPackets = 4'000'000;
  // A transport stream of at least two ranges of this many bytes has its
  // index pass read over several ranges at once (see
  // Mpeg2DemuxRangeIndex.h); 0 reads it on one thread. Only for an I/O
  // record whose handles may be read at once on several threads.
  std::uint64_t indexRangeBytes = 0;
};

class Mpeg2Demux {
 public:
  // The FFmpeg demuxer names an open accepts.
  static constexpr const char* kFormats = kMpeg2Formats;

  // Opens path through io (see ExternalIoInput::Open for the callbacks and
  // results); E_ABORT when the interrupt cancelled the index pass. io must
  // outlive the demuxer and every parser it made.
  [[nodiscard]] static HRESULT Open(const ExternalIo& io, const wchar_t* path, const Mpeg2DemuxSettings& settings,
                                    AVIOInterruptCB interrupt, ReadFailureCB readFailure,
                                    std::unique_ptr<Mpeg2Demux>& out);
  ~Mpeg2Demux();
  Mpeg2Demux(const Mpeg2Demux&) = delete;
  Mpeg2Demux& operator=(const Mpeg2Demux&) = delete;

  // A program stream, or a transport stream without a program table, is
  // one program of all its streams.
  std::int32_t ProgramCount() const;
  // E_INVALIDARG for a program outside the file.
  [[nodiscard]] HRESULT GetProgramStreamCount(std::int32_t program, std::int32_t* streams) const;
  HRESULT GetStreamFormat(std::int32_t program, std::int32_t stream, Mpeg2StreamFormat& format) const;
  // A parser over an input of its own, so that streams keep independent
  // positions. E_INVALIDARG for a stream outside the file.
  [[nodiscard]] HRESULT NewParser(std::int32_t program, std::int32_t stream,
                                  std::unique_ptr<Mpeg2StreamParser>& out) const;
  bool Indexed() const { return indexed_; }
  // The bytes of one transport packet (188, 192 with a time code before
  // each, 204 with check bytes after); 0 for a program stream.
  std::int32_t TransportPacketSize() const { return packetSize_; }

 private:
  Mpeg2Demux(const ExternalIo& io, const wchar_t* path, AVIOInterruptCB interrupt, ReadFailureCB readFailure);
  const Mpeg2DemuxStream* Find(std::int32_t program, std::int32_t stream) const;

  const ExternalIo& io_;
  const std::wstring path_;
  const AVIOInterruptCB interrupt_;
  const ReadFailureCB readFailure_;
  bool indexed_ = false;
  std::int32_t packetSize_ = 0;
  const std::unique_ptr<Mpeg2StreamTable> table_;
};

}  // namespace platform::codecsdk
