/*
 * Serves the SDK's open, seek, read and close calls with one file reader per handle, the handle
 * being the reader's own pointer. The map owns one reference to each open reader, from a
 * successful open until ExternalClose or the destructor releases it. The lock covers the map and
 * the read results but not the file access itself, so a slow read through one handle does not hold
 * up the others. Seeks and reads look at the cancel event before they touch the reader.
 */
#include "common/codecsdk/CMCExtIO.h"

#include <algorithm>
#include <cstdint>

#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"

namespace {

constexpr std::uint32_t kSeekFailed = 1;

// The constructor stores this as the context, so the object must stay alive at its address for as
// long as the SDK can call back.
CMCExtIO& Self(void* context) { return *static_cast<CMCExtIO*>(context); }

}  // namespace

CMCExtIO::CMCExtIO(IRovaLogger* logger, platform::Event* cancelEvent)
    : ExternalIo{&ExternalOpen, &ExternalOpenW, &ExternalSeek, &ExternalRead, &ExternalClose, 0, this},
      log_(logger),
      cancelEvent_(cancelEvent) {}

// Releases the readers that were never closed. It takes no lock, so no callback may still be
// running.
CMCExtIO::~CMCExtIO() {
  for (const auto& [reader, lastRead] : handles_) reader->Release();
}

// The reader opened here only supplies fileSize and is released on return; it never enters
// handles_, and the SDK's own opens make new readers.
HRESULT CMCExtIO::Init(const wchar_t* path) noexcept {
  return platform::GuardResult([&] {
    log_.Info(L"CMCExtIO::Init : %s", PathForLog(path).c_str());
    platform::ComPtr<IRovaGenericFileReader> reader;
    HRESULT hr = CreateRovaGenericFileReader(reader.ReleaseAndGetAddressOf(), log_.Get());
    if (FAILED(hr)) return hr;
    hr = reader->Open(path);
    if (FAILED(hr)) return hr;
    fileSize = static_cast<std::uint64_t>(reader->GetFileSize());
    return S_OK;
  });
}

// A wait of zero milliseconds only polls the event, so a read or seek is not delayed by the
// question.
bool CMCExtIO::IsCancelled() const { return cancelEvent_ && cancelEvent_->Wait(0) == WAIT_OBJECT_0; }

int CMCExtIO::CancelInterrupt(void* self) { return Self(self).IsCancelled() ? 1 : 0; }

// Call with lock_ held, and use the result only while it is held: closing the handle erases the
// entry it points to. The handle serves as a key here and is not dereferenced.
const CMCExtIO::Reads* CMCExtIO::Find(void* handle) const {
  const auto found = handles_.find(static_cast<IRovaGenericFileReader*>(handle));
  return found == handles_.end() ? nullptr : &found->second;
}

HRESULT CMCExtIO::LastReadFailure(void* handle) const {
  const std::lock_guard hold(lock_);
  const Reads* reads = Find(handle);
  return reads ? reads->last : S_OK;
}

HRESULT CMCExtIO::FirstReadFailure(void* handle) const {
  const std::lock_guard hold(lock_);
  const Reads* reads = Find(handle);
  return reads ? reads->firstFailure : S_OK;
}

int CMCExtIO::ReadFailed(void* self, void* handle) { return FAILED(Self(self).LastReadFailure(handle)) ? 1 : 0; }

HRESULT CMCExtIO::ExternalOpen(void* context, const char* path, void** handle) noexcept {
  return platform::GuardResult([&] {
    // The wide text must outlive the call below. A null path is passed on as null, not as an empty
    // one.
    const std::wstring wide = platform::Utf8ToWide(path ? path : "");
    return ExternalOpenW(context, path ? wide.c_str() : nullptr, handle);
  });
}

HRESULT CMCExtIO::ExternalOpenW(void* context, const wchar_t* path, void** handle) noexcept {
  return platform::GuardResult([&] {
    CMCExtIO& self = Self(context);
    self.log_.Info(L"CMCExtIO::Init : %s", PathForLog(path ? path : L"").c_str());
    platform::ComPtr<IRovaGenericFileReader> reader;
    HRESULT hr = CreateRovaGenericFileReader(reader.ReleaseAndGetAddressOf(), self.log_.Get());
    if (FAILED(hr)) return hr;
    hr = reader->Open(path);
    if (FAILED(hr)) return hr;
    {
      // The entry goes in before Detach: should the insertion throw, the ComPtr still owns the
      // reader and releases it.
      const std::lock_guard hold(self.lock_);
      self.handles_.emplace(reader.Get(), Reads{});
    }
    *handle = reader.Detach();
    return S_OK;
  });
}

std::uint32_t CMCExtIO::ExternalSeek(void* context, void* handle, std::uint64_t position) {
  if (Self(context).IsCancelled()) return platform::codecsdk::kExternalIoCancelled;
  auto* reader = static_cast<IRovaGenericFileReader*>(handle);
  return SUCCEEDED(reader->SetFilePosition(static_cast<INT64>(position), nullptr, FILE_BEGIN)) ? 0 : kSeekFailed;
}

std::uint32_t CMCExtIO::ExternalRead(void* context, void* handle, std::uint8_t* buffer, std::uint32_t count) {
  CMCExtIO& self = Self(context);
  if (self.IsCancelled()) return platform::codecsdk::kExternalIoCancelled;
  auto* reader = static_cast<IRovaGenericFileReader*>(handle);
  // The reader takes a signed count: a larger read is served in part, as a
  // short read, rather than refused.
  const INT wanted = static_cast<INT>(std::min<std::uint32_t>(count, INT32_MAX));
  UINT read = 0;
  const HRESULT hr = reader->Read(buffer, wanted, &read);
  {
    const std::lock_guard hold(self.lock_);
    // Looked up with find, as operator[] would add an entry for an unknown reader, which the
    // destructor would then release without owning a reference.
    if (const auto found = self.handles_.find(reader); found != self.handles_.end()) {
      // Each read overwrites last, while firstFailure is set once: a success, an E_FAIL and
      // another success leave last at S_OK and firstFailure at E_FAIL.
      found->second.last = FAILED(hr) ? hr : S_OK;
      if (FAILED(hr) && SUCCEEDED(found->second.firstFailure)) found->second.firstFailure = hr;
    }
  }
  // A failed read delivers nothing and leaves the position where it was.
  if (FAILED(hr)) return 0;
  if (read == 0) self.log_.Info(L"CMCExtIO::ExternalRead() read size 0");
  return read;
}

void CMCExtIO::ExternalClose(void* context, void** handle) {
  if (!handle || !*handle) return;
  CMCExtIO& self = Self(context);
  auto* reader = static_cast<IRovaGenericFileReader*>(*handle);
  bool held = false;
  {
    const std::lock_guard hold(self.lock_);
    // Whoever erases the entry also takes over its reference, so the reader is released once per
    // open. The release waits until the lock is dropped.
    held = self.handles_.erase(reader) != 0;
  }
  if (held) reader->Release();
  *handle = nullptr;
}
