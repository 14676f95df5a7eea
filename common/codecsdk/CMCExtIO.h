#pragma once
// The codec SDK's external file I/O over the system's generic file reader,
// so that the SDK reads local files and HTTP(S) addresses as the rest of
// the system does. Each handle given to the SDK is a generic file reader.

#include <map>
#include <mutex>

#include "RovaGenericFileReader.h"
#include "common/log/RovaLog.h"
#include "platform/codecsdk/records/ExternalIo.h"
#include "platform/win/Event.h"

class CMCExtIO : public platform::codecsdk::ExternalIo {
 public:
  // The cancel event is not owned; null is never signalled.
  CMCExtIO(IRovaLogger* logger, platform::Event* cancelEvent);
  CMCExtIO(const CMCExtIO&) = delete;
  CMCExtIO& operator=(const CMCExtIO&) = delete;
  ~CMCExtIO();

  // Opens the path once to learn its size.
  [[nodiscard]] HRESULT Init(const wchar_t* path) noexcept;
  // Called once the SDK's open has succeeded: later seeks and reads are
  // never cancelled.
  void ClearCancelEvent() { cancelEvent_ = nullptr; }
  bool IsCancelled() const;
  // IsCancelled in the shape of FFmpeg's interrupt callback.
  static int CancelInterrupt(void* self);
  // What the last read through the handle failed with, S_OK when it
  // succeeded or the handle is not open: a read of no bytes is the end of
  // the file only with S_OK, so an owner can tell a cut connection from a
  // short file. A read through another handle changes nothing here.
  HRESULT LastReadFailure(void* handle) const;
  // The first read through the handle that failed, S_OK while none did. A
  // demuxer may read on after a failure (and hand out what it held), so an
  // owner that must not carry on past lost bytes asks this.
  HRESULT FirstReadFailure(void* handle) const;
  // Whether the handle's last read failed, in the shape the FFmpeg input
  // asks it.
  static int ReadFailed(void* self, void* handle);

  [[nodiscard]] static HRESULT ExternalOpen(void* context, const char* path, void** handle) noexcept;
  [[nodiscard]] static HRESULT ExternalOpenW(void* context, const wchar_t* path, void** handle) noexcept;
  static std::uint32_t ExternalSeek(void* context, void* handle, std::uint64_t position);
  static std::uint32_t ExternalRead(void* context, void* handle, std::uint8_t* buffer, std::uint32_t count);
  static void ExternalClose(void* context, void** handle);

 private:
  CRovaLog log_;
  platform::Event* cancelEvent_;
  struct Reads {
    HRESULT last = S_OK;
    HRESULT firstFailure = S_OK;
  };
  const Reads* Find(void* handle) const;

  // Each open handle with the results of its reads. Several handles may be
  // read at once on the decoders' threads.
  mutable std::mutex lock_;
  std::map<IRovaGenericFileReader*, Reads> handles_;
};
