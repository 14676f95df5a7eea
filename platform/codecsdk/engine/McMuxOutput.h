#pragma once
// The byte sink of the codec SDK's multiplexers: a libavformat I/O context
// that writes into a buffer stream (the caller's file writer) and seeks it
// through its McAuxInfo_Seek, and, for a rewrite that must read the output
// back, a reading context on the writer's file found by its path.

extern "C" {
#include <libavformat/avio.h>
}

#include <cstdint>

#include "platform/codecsdk/records/BufferStream.h"

namespace platform::codecsdk {

class McMuxOutput {
 public:
  explicit McMuxOutput(BufferStream* stream) : stream_(stream) {}
  ~McMuxOutput();
  McMuxOutput(const McMuxOutput&) = delete;
  McMuxOutput& operator=(const McMuxOutput&) = delete;

  // Null when memory is short; owned by this object.
  AVIOContext* Context();
  BufferStream* Stream() const { return stream_; }
  // Whether a write or seek was refused.
  bool Failed() const { return failed_; }

  // The writer's buffered bytes go to the file, then a reading context on
  // that file; null when the path cannot be had or opened. Freed by CloseReader.
  AVIOContext* OpenReader();
  static void CloseReader(AVIOContext* reader);

 private:
  static int Write(void* opaque, std::uint8_t* data, int size);
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

  BufferStream* const stream_;
  AVIOContext* context_ = nullptr;
  std::int64_t position_ = 0;
  std::int64_t end_ = 0;
  bool failed_ = false;
};

}  // namespace platform::codecsdk
