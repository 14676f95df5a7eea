#pragma once
// An FFmpeg input that reads its bytes only through the codec SDK's
// external file I/O record, as the SDK's demuxers do. FFmpeg opens nothing
// by itself: no protocol, no nested file, and only the listed formats.

extern "C" {
#include <libavformat/avformat.h>
}

#include <memory>

#include "platform/codecsdk/engine/FfmpegLog.h"
#include "platform/codecsdk/engine/TsSyncRepair.h"
#include "platform/codecsdk/records/ExternalIo.h"
#include "platform/codecsdk/records/McCallbacks.h"

namespace platform::codecsdk {

class ExternalIoInput {
 public:
  // Opens path through io and probes it with the formats in formatWhitelist
  // (FFmpeg's comma-separated demuxer names; null is E_INVALIDARG). The
  // interrupt callback cancels the open and later reads: E_ABORT. A medium
  // that names a further file or address to open is refused: E_ACCESSDENIED.
  // A read that readFailure reports as failed reaches FFmpeg as AVERROR(EIO),
  // never as the end (without the callback every read of no bytes is the
  // end); a later read that succeeds clears it, so the true end still reads
  // as the end. With "mpegts" among the formats, transport-stream packets
  // whose sync byte alone is broken read as null packets (TsSyncRepair.h).
  // io must outlive the input.
  [[nodiscard]] static HRESULT Open(const ExternalIo& io, const wchar_t* path, const char* formatWhitelist,
                                    AVIOInterruptCB interrupt, ReadFailureCB readFailure,
                                    std::unique_ptr<ExternalIoInput>& out);
  // As above, and FFmpeg's messages about the input's contexts, those of the
  // open included, go to log's hooks (FfmpegLog.h). log must outlive the
  // input.
  [[nodiscard]] static HRESULT Open(const ExternalIo& io, const wchar_t* path, const char* formatWhitelist,
                                    AVIOInterruptCB interrupt, ReadFailureCB readFailure, const McCallbacks* log,
                                    std::unique_ptr<ExternalIoInput>& out);

  ExternalIoInput(const ExternalIoInput&) = delete;
  ExternalIoInput& operator=(const ExternalIoInput&) = delete;

  AVFormatContext* Format() const { return format_.get(); }
  // The record's handle the input reads through, for the owner to ask the
  // record about its reads.
  void* ReadHandle() const { return handle_.value; }

 private:
  // The record's handle, closed after the contexts that read through it.
  struct Handle {
    const ExternalIo& io;
    void* value = nullptr;
    ~Handle() {
      if (value) io.close(io.context, &value);
    }
  };
  struct IoContextFree {
    void operator()(AVIOContext* context) const;
  };
  struct FormatContextClose {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
  };

  ExternalIoInput(const ExternalIo& io, AVIOInterruptCB interrupt, ReadFailureCB readFailure, const McCallbacks* log)
      : io_(io), interrupt_(interrupt), readFailure_(readFailure), log_(log), handle_{io} {}
  // A route of context to log, none without log.
  std::unique_ptr<FfmpegLogRoute> RouteOf(const void* context) const;
  [[nodiscard]] HRESULT OpenFormat(const wchar_t* path, const char* formatWhitelist);
  bool Interrupted() const;
  bool ReadFailed() const;
  static int ReadPacket(void* self, std::uint8_t* buffer, int size);
  static std::int64_t Seek(void* self, std::int64_t offset, int whence);
  static int RefuseNestedOpen(AVFormatContext* format, AVIOContext**, const char*, int, AVDictionary**);

  const ExternalIo& io_;
  const AVIOInterruptCB interrupt_;
  const ReadFailureCB readFailure_;
  const McCallbacks* const log_;
  Handle handle_;
  std::int64_t position_ = 0;
  bool nestedOpenRefused_ = false;
  std::unique_ptr<TsSyncRepair> syncRepair_;
  std::unique_ptr<AVIOContext, IoContextFree> avio_;
  std::unique_ptr<AVFormatContext, FormatContextClose> format_;
  // They end before the contexts they route.
  std::unique_ptr<FfmpegLogRoute> ioRoute_;
  std::unique_ptr<FfmpegLogRoute> formatRoute_;
};

}  // namespace platform::codecsdk
