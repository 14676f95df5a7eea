#pragma once
// One FFmpeg input on an MP4 file that its readers of packets take turns
// on (Mp4StreamReader, Mp4PictureTimes), so that the file's sample index,
// which a fragmented file spreads over the whole file, is read only once.
// Each reader reads one stream; a reader whose turn follows another's
// moves the input back to where its own reads left off.

#include <memory>
#include <mutex>

#include "platform/codecsdk/engine/ExternalIoInput.h"

namespace platform::codecsdk {

class Mp4SharedInput {
 public:
  explicit Mp4SharedInput(std::shared_ptr<ExternalIoInput> input) : input_(std::move(input)) {}

  AVFormatContext* Format() const { return input_->Format(); }
  void* ReadHandle() const { return input_->ReadHandle(); }
  // Held by a reader for the whole of each of its reads and seeks.
  std::mutex& Lock() { return lock_; }
  // Under the lock: the input reads only that stream, for reader, from now
  // on. True when another reader has moved it since reader's last turn.
  bool TakeTurn(const void* reader, int stream);

 private:
  std::shared_ptr<ExternalIoInput> input_;
  std::mutex lock_;
  const void* reader_ = nullptr;
};

}  // namespace platform::codecsdk
