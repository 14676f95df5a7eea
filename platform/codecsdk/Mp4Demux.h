#pragma once
// The codec SDK's MP4/QuickTime demuxer as the MP4 demuxer of the reader
// engine sees it: the stream table with the SDK's media type numbers and
// format details, and each stream's sample index. It stands in over
// FFmpeg's mov demuxer, reading only through the external I/O record, so
// no other container and no data reference to another file is opened.

extern "C" {
#include <libavformat/avio.h>
}

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codecsdk/formats/PictureGrid.h"
#include "platform/codecsdk/records/ExternalIo.h"
#include "platform/codecsdk/records/Mp4StreamRecords.h"

namespace platform::codecsdk {

class Mp4SharedInput;

class Mp4Demux {
 public:
  // The FFmpeg demuxer names a stand-in open accepts.
  static constexpr const char* kFormats = kMp4Formats;

  // Opens path through io (see ExternalIoInput::Open for the callbacks and
  // results). io must outlive the demuxer.
  [[nodiscard]] static HRESULT Open(const ExternalIo& io, const wchar_t* path, AVIOInterruptCB interrupt,
                                    ReadFailureCB readFailure, std::unique_ptr<Mp4Demux>& out);
  ~Mp4Demux();
  Mp4Demux(const Mp4Demux&) = delete;
  Mp4Demux& operator=(const Mp4Demux&) = delete;

  std::int32_t StreamCount() const;
  // How long the file lasts: its longest stream; 0 when unknown.
  double FileDurationSeconds() const;
  // E_INVALIDARG for an index outside the table.
  [[nodiscard]] HRESULT GetStreamFormat(std::int32_t stream, Mp4StreamFormat& format) const;
  // The durations of the first count samples of a stream in decode order,
  // in 27 MHz ticks (fewer when the stream has fewer samples).
  std::vector<std::int64_t> SampleDurations(std::int32_t stream, std::size_t count) const;
  // Whether a stream's samples are decoded at evenly spaced times, so that
  // its pictures are shown evenly spaced too.
  bool EvenlyDecoded(std::int32_t stream) const;
  // How the frames of a video stream fall on its shown samples, from their
  // decoding times: a time-stamp gap repeats the picture before it. Empty
  // for another stream or an index outside the table.
  const PictureGrid& ShownPictureGrid(std::int32_t stream) const;
  // The input the file was opened on, with its sample index read: the
  // demuxer reads no packets from it, so the file's readers of packets
  // take turns on it instead of opening the file again.
  std::shared_ptr<Mp4SharedInput> Input() const;

 private:
  // The opened input and the stream table read from it.
  struct State;
  explicit Mp4Demux(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace platform::codecsdk
