#pragma once
// The codec SDK's MP4/QuickTime demuxer as the MP4 demuxer of the reader
// engine sees it: the stream table with the SDK's media type numbers and
// format details, and each stream's sample index. It stands in over
// FFmpeg's mov demuxer, reading only through the external I/O record, so
// no other container and no data reference to another file is opened.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/codecsdk/engine/Mp4SampleIndex.h"
#include "platform/codecsdk/engine/Mp4SharedInput.h"
#include "platform/codecsdk/engine/Mp4StreamTable.h"
#include "platform/codecsdk/engine/PictureGrid.h"
#include "platform/codecsdk/records/Mp4StreamRecords.h"

namespace platform::codecsdk {

class Mp4Demux {
 public:
  // The FFmpeg demuxer names a stand-in open accepts.
  static constexpr const char* kFormats = kMp4Formats;

  // Opens path through io (see ExternalIoInput::Open for the callbacks and
  // results). io must outlive the demuxer.
  [[nodiscard]] static HRESULT Open(const ExternalIo& io, const wchar_t* path, AVIOInterruptCB interrupt,
                                    ReadFailureCB readFailure, std::unique_ptr<Mp4Demux>& out);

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
  std::shared_ptr<Mp4SharedInput> Input() const { return shared_; }

 private:
  explicit Mp4Demux(std::unique_ptr<ExternalIoInput> input);
  AVStream* Stream(std::int32_t stream) const;

  std::shared_ptr<ExternalIoInput> input_;
  std::shared_ptr<Mp4SharedInput> shared_;
  std::vector<std::unique_ptr<Mp4StreamDetails>> streams_;
};

}  // namespace platform::codecsdk
