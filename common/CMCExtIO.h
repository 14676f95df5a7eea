#pragma once
// The codec SDK's external file I/O over the system's generic file reader,
// so that the SDK reads local files and HTTP(S) addresses as the rest of
// the system does. Each handle given to the SDK is a generic file reader.

#include <atomic>
#include <set>

#include "RovaGenericFileReader.h"
#include "common/RovaLog.h"
#include "platform/codecsdk/ExternalIo.h"
#include "platform/win/Event.h"

class CMCExtIO : public platform::codecsdk::ExternalIo {
 public:
  // The cancel event is not owned; null is never signalled.
  CMCExtIO(IRovaLogger* logger, platform::Event* cancelEvent);
  CMCExtIO(const CMCExtIO&) = delete;
  CMCExtIO& operator=(const CMCExtIO&) = delete;
  ~CMCExtIO();

  // Opens the path once to learn its size.
  HRESULT Init(const wchar_t* path);
  // Called once the SDK's open has succeeded: later seeks and reads are
  // never cancelled.
  void ClearCancelEvent() { cancelEvent_ = nullptr; }
  bool IsCancelled() const;
  // IsCancelled in the shape of FFmpeg's interrupt callback.
  static int CancelInterrupt(void* self);
  // What the last read through any handle failed with, S_OK when it
  // succeeded: a read of no bytes is the end of the file only with S_OK, so
  // an owner can tell a cut connection from a short file.
  HRESULT LastReadFailure() const { return lastReadFailure_; }
  // Whether the last read failed, in the shape the FFmpeg input asks it.
  static int ReadFailed(void* self);

  static HRESULT ExternalOpen(void* context, const char* path, void** handle);
  static HRESULT ExternalOpenW(void* context, const wchar_t* path, void** handle);
  static std::uint32_t ExternalSeek(void* context, void* handle, std::uint64_t position);
  static std::uint32_t ExternalRead(void* context, void* handle, std::uint8_t* buffer, std::uint32_t count);
  static void ExternalClose(void* context, void** handle);

 private:
  CRovaLog log_;
  platform::Event* cancelEvent_;
  // Written by every handle's reads, which the decoders' threads may run
  // at once.
  std::atomic<HRESULT> lastReadFailure_ = S_OK;
  std::set<IRovaGenericFileReader*> handles_;
};
