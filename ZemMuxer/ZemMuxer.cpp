// The exports of the multiplexer library: one muxer instance per handle.
// Live handles are kept in one process-wide table under one lock; every
// export looks its handle up there and works on a shared hold of the
// instance, so a Close on another thread never frees an instance that a
// put is still inside.

#include <map>
#include <memory>
#include <mutex>

#include "ZemMuxer.h"
#include "ZemMuxer/instance/CZemMuxerImpl.h"
#include "platform/com/Export.h"
#include "platform/win/DebugOutput.h"

namespace {

// A function-local static is made at its first use, and the language makes that safe between
// threads, so the lock exists however early an export is called.
std::mutex& HandlesLock() {
  static std::mutex lock;
  return lock;
}

std::map<ZemMuxerHandle, std::shared_ptr<CZemMuxerImpl>>& Handles() {
  static std::map<ZemMuxerHandle, std::shared_ptr<CZemMuxerImpl>> handles;
  return handles;
}

// The table is locked for the lookup only. The returned copy of the shared_ptr keeps the instance
// alive afterwards, so a long put on one handle does not hold up calls on another.
std::shared_ptr<CZemMuxerImpl> Find(ZemMuxerHandle handle) {
  std::lock_guard hold(HandlesLock());
  const auto found = Handles().find(handle);
  return found == Handles().end() ? nullptr : found->second;
}

// Runs body on the live instance of handle; E_POINTER for any other handle,
// failure for an exception.
template <typename Body>
[[nodiscard]] HRESULT OnInstance(ZemMuxerHandle handle, HRESULT failure, Body&& body) noexcept {
  // The function is noexcept, so an exception that got past this block would end the process.
  try {
    // This hold lasts until body has returned. If a Close takes the entry out meanwhile, the
    // instance is destroyed by whichever thread drops the last hold.
    const std::shared_ptr<CZemMuxerImpl> instance = Find(handle);
    if (!instance) return E_POINTER;
    return body(*instance);
  } catch (...) {
    return failure;
  }
}

}  // namespace

PLATFORM_EXPORT ZemMuxerResult ZemMuxerOpen(ZemMuxerHandle* handle, const tagZemSystemStreamInfo* info) {
  platform::WriteDebugTrace(L"ZemMuxerOpen\n");
  if (handle == nullptr || info == nullptr) return E_INVALIDARG;
  try {
    auto instance = std::make_shared<CZemMuxerImpl>();
    // A refusal returns before the table is touched: the instance goes with this scope and the
    // caller's handle is not written.
    if (const HRESULT taken = instance->TakeParameters(*info); FAILED(taken)) return taken;
    std::lock_guard hold(HandlesLock());
    // The instance's own address is the key. The entry is made before the handle is written, so a
    // throwing emplace leaves the caller's handle as it was.
    Handles().emplace(instance.get(), instance);
    *handle = instance.get();
    return S_OK;
  } catch (...) {
    return ZEM_E_EXCEPTION;
  }
}

PLATFORM_EXPORT ZemMuxerResult ZemMuxerAddVideoStream(ZemMuxerHandle handle, int index,
                                                      const tagZemVideoStreamInfo* info) {
  return OnInstance(handle, ZEM_E_EXCEPTION, [&](CZemMuxerImpl& muxer) {
    // The null test sits inside the call on the instance, so an unknown handle answers E_POINTER
    // even when info is null as well.
    return info == nullptr ? E_INVALIDARG : muxer.AddVideoStream(index, *info);
  });
}

PLATFORM_EXPORT ZemMuxerResult ZemMuxerAddAudioStream(ZemMuxerHandle handle, int index,
                                                      const tagZemAudioStreamInfo* info) {
  return OnInstance(handle, ZEM_E_EXCEPTION, [&](CZemMuxerImpl& muxer) {
    return info == nullptr ? E_INVALIDARG : muxer.AddAudioStream(index, *info);
  });
}

PLATFORM_EXPORT ZemMuxerResult ZemMuxerStart(ZemMuxerHandle handle) {
  return OnInstance(handle, ZEM_E_EXCEPTION, [](CZemMuxerImpl& muxer) { return muxer.Start(); });
}

PLATFORM_EXPORT ZemMuxerResult ZemMuxerPutVideoData(ZemMuxerHandle handle, int index, const tagZemMediaSample* sample) {
  return OnInstance(handle, ZEM_E_EXCEPTION, [&](CZemMuxerImpl& muxer) { return muxer.PutVideo(index, sample); });
}

PLATFORM_EXPORT ZemMuxerResult ZemMuxerPutAudioData(ZemMuxerHandle handle, int index, const tagZemMediaSample* sample) {
  return OnInstance(handle, ZEM_E_EXCEPTION, [&](CZemMuxerImpl& muxer) { return muxer.PutAudio(index, sample); });
}

PLATFORM_EXPORT ZemMuxerResult ZemMuxerSetChapter(ZemMuxerHandle handle, const tagZemChapterInfo* chapter) {
  return OnInstance(handle, ZEM_E_EXCEPTION, [&](CZemMuxerImpl& muxer) {
    return chapter == nullptr ? E_INVALIDARG : muxer.SetChapter(*chapter);
  });
}

PLATFORM_EXPORT ZemMuxerResult ZemMuxerSetShownUntil(ZemMuxerHandle handle, std::int64_t time) {
  return OnInstance(handle, ZEM_E_EXCEPTION, [&](CZemMuxerImpl& muxer) { return muxer.SetShownUntil(time); });
}

PLATFORM_EXPORT ZemMuxerResult ZemMuxerFlush(ZemMuxerHandle handle) {
  return OnInstance(handle, ZEM_E_EXCEPTION_AT_END, [](CZemMuxerImpl& muxer) { return muxer.Flush(); });
}

PLATFORM_EXPORT ZemMuxerResult ZemMuxerClose(ZemMuxerHandle handle) {
  platform::WriteDebugTrace(L"ZemMuxerClose\n");
  // A null handle gives S_FALSE, which is a success code; a handle already closed is no longer in
  // the table and gives E_POINTER.
  if (handle == nullptr) return S_FALSE;
  try {
    // Declared outside the locked block because Close joins the writer thread. Doing that under
    // the table's lock would stall the exports of every other handle.
    std::shared_ptr<CZemMuxerImpl> instance;
    {
      std::lock_guard hold(HandlesLock());
      const auto found = Handles().find(handle);
      if (found == Handles().end()) return E_POINTER;
      instance = std::move(found->second);
      Handles().erase(found);
    }
    return instance->Close();
  } catch (...) {
    return ZEM_E_EXCEPTION_AT_END;
  }
}
