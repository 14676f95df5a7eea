#pragma once
// An FFmpeg input that reads its bytes only through the codec SDK's
// external file I/O record, as the SDK's demuxers do. FFmpeg opens nothing
// by itself: no protocol, no nested file, and only the listed formats.

extern "C" {
#include <libavformat/avformat.h>
}

#include <memory>

#include "platform/codecsdk/ExternalIo.h"

namespace platform::codecsdk {

class ExternalIoInput {
 public:
  // Opens path through io and probes it with the formats in formatWhitelist
  // (FFmpeg's comma-separated demuxer names). The interrupt callback cancels
  // the open and later reads: E_ABORT. io must outlive the input.
  static HRESULT Open(const ExternalIo& io, const wchar_t* path, const char* formatWhitelist, AVIOInterruptCB interrupt,
                      std::unique_ptr<ExternalIoInput>& out);

  ExternalIoInput(const ExternalIoInput&) = delete;
  ExternalIoInput& operator=(const ExternalIoInput&) = delete;
  ~ExternalIoInput();

  AVFormatContext* Format() const { return format_; }

 private:
  ExternalIoInput(const ExternalIo& io, AVIOInterruptCB interrupt) : io_(io), interrupt_(interrupt) {}
  bool Interrupted() const;
  static int ReadPacket(void* self, std::uint8_t* buffer, int size);
  static std::int64_t Seek(void* self, std::int64_t offset, int whence);

  const ExternalIo& io_;
  const AVIOInterruptCB interrupt_;
  void* handle_ = nullptr;
  std::int64_t position_ = 0;
  AVIOContext* avio_ = nullptr;
  AVFormatContext* format_ = nullptr;
};

}  // namespace platform::codecsdk
