#pragma once
// One stream of an MP4/QuickTime file read on its own, as the SDK's stream
// parsers read it: samples in decode order with their time stamps, and a
// seek to the sync sample a target time depends on. Each parser has its own
// FFmpeg input over the external I/O record, so the streams of a file keep
// independent positions. H.264 and HEVC samples are handed in Annex B form
// (start codes, parameter sets before sync samples), as the SDK's
// elementary-stream decoders take them, and AAC samples as ADTS frames
// (with the configuration's program config element when the header cannot
// name the channels).
// Parsers of the streams of one file may share its input (Mp4SharedInput).
// Time stamps are in 27 MHz ticks.

extern "C" {
#include <libavformat/avio.h>
}

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/codecsdk/records/ExternalIo.h"
#include "platform/codecsdk/records/Mp4SampleRecords.h"

namespace platform::codecsdk {

class Mp4SharedInput;
class Mp4StreamReader;

class Mp4StreamParser {
 public:
  // As Mp4Demux::Open, for the stream of that index; E_INVALIDARG when the
  // file has no such stream.
  [[nodiscard]] static HRESULT Open(const ExternalIo& io, const wchar_t* path, std::int32_t stream,
                                    AVIOInterruptCB interrupt, ReadFailureCB readFailure,
                                    std::unique_ptr<Mp4StreamParser>& out);
  // The same on the file's input that its other readers of packets take
  // turns on (Mp4Demux::Input).
  [[nodiscard]] static HRESULT Open(std::shared_ptr<Mp4SharedInput> input, std::int32_t stream,
                                    std::unique_ptr<Mp4StreamParser>& out);
  ~Mp4StreamParser();
  Mp4StreamParser(const Mp4StreamParser&) = delete;
  Mp4StreamParser& operator=(const Mp4StreamParser&) = delete;

  // S_OK with the next sample; S_FALSE after the last; a read failure.
  [[nodiscard]] HRESULT ReadSample(Mp4Sample& sample);
  // Time in seconds from the file's time zero (see Mp4TimeShift). E_FAIL
  // when no sample lies at or before it.
  [[nodiscard]] HRESULT Seek(double seconds, Mp4SeekResult& result);
  // From now on an H.264 or HEVC sample that is not a sync sample, in a
  // file whose samples have 4-byte lengths, comes as the file holds it when
  // the "mp4" muxer would get it back unchanged from its Annex B form
  // (PassesMp4MuxerUnchanged); the others still come in Annex B form.
  void HandLengthPrefixed();
  // The external I/O handle the parser reads through.
  void* ReadHandle() const;
  // The most sample bytes a seek keeps to hand out again (64 MiB unless
  // set); a longer search reads the file twice instead.
  void LimitReplay(std::size_t bytes);

 private:
  explicit Mp4StreamParser(std::unique_ptr<Mp4StreamReader> reader);
  static HRESULT Wrap(HRESULT opened, std::unique_ptr<Mp4StreamReader>& reader, std::unique_ptr<Mp4StreamParser>& out);

  std::unique_ptr<Mp4StreamReader> reader_;
};

}  // namespace platform::codecsdk
