/*
 * Shares one Direct3D 9 device between users who take turns locking it through numbered handles.
 * ResetDevice must supply a device before a handle can be opened, and a handle must be open before
 * it can lock. Each reset starts a new device generation, and handles of an older one are refused
 * until their owner closes them and opens new ones. One mutex guards the handles, the generation
 * and the lock owner.
 */
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/Dxva2DeviceManager.h"

namespace platform::gfx {
namespace {

// Handles are numbers never given twice, so a closed handle names nothing.
class HostDeviceManager9 final : public ComObject<IDirect3DDeviceManager9> {
 public:
  explicit HostDeviceManager9(UINT token) : token_(token) {}

  HRESULT ResetDevice(IDirect3DDevice9Ex* device, UINT resetToken) noexcept override try {
    if (!device || resetToken != token_) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    device_ = ComPtr<IDirect3DDevice9Ex>(device);
    // A handle opened at generation 1 no longer matches once a second reset makes it 2, so
    // LockDevice answers DXVA2_E_NEW_VIDEO_DEVICE for it.
    ++generation_;
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT OpenDeviceHandle(HANDLE* handle) noexcept override try {
    if (!handle) return E_POINTER;
    std::lock_guard lock(mutex_);
    if (!device_) return DXVA2_E_NOT_INITIALIZED;
    const std::uintptr_t id = nextHandle_++;
    handles_[id] = generation_;
    *handle = reinterpret_cast<HANDLE>(id);
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT CloseDeviceHandle(HANDLE handle) noexcept override try {
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == handles_.end()) return E_HANDLE;
    handles_.erase(found);
    // The number is not given out again, so without this the lock would stay with a handle that
    // nobody can unlock.
    if (owner_ == reinterpret_cast<std::uintptr_t>(handle)) ReleaseLock();
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT LockDevice(HANDLE handle, IDirect3DDevice9Ex** device, BOOL block) noexcept override try {
    if (!device) return E_POINTER;
    const auto id = reinterpret_cast<std::uintptr_t>(handle);
    std::unique_lock lock(mutex_);
    for (;;) {
      // Looked up afresh after each wait, because waiting drops the mutex and the handle may have
      // been closed or outdated meanwhile.
      const auto found = handles_.find(id);
      if (found == handles_.end()) return E_HANDLE;
      if (found->second != generation_) return DXVA2_E_NEW_VIDEO_DEVICE;
      if (owner_ == 0) break;
      // A handle that already owns the lock is refused even when blocking is asked for, as it
      // would be waiting for itself.
      if (!block || owner_ == id) return DXVA2_E_VIDEO_DEVICE_LOCKED;
      unlocked_.wait(lock);
    }
    owner_ = id;
    device_.CopyTo(device);
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT UnlockDevice(HANDLE handle, BOOL) noexcept override try {
    std::lock_guard lock(mutex_);
    // The test for 0 matters: a null handle converts to 0, which would equal owner_ while the lock
    // is free.
    if (owner_ == 0 || owner_ != reinterpret_cast<std::uintptr_t>(handle)) return E_INVALIDARG;
    ReleaseLock();
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

 private:
  void ReleaseLock() {
    owner_ = 0;
    // Wakes all waiters because one whose handle has gone stale leaves with an error; if it alone
    // were woken, a valid waiter could sleep on.
    unlocked_.notify_all();
  }

  const UINT token_;
  std::mutex mutex_;
  std::condition_variable unlocked_;
  ComPtr<IDirect3DDevice9Ex> device_;
  std::uint64_t generation_ = 0;
  // Starts at 1 because owner_ uses 0 for no holder.
  std::uintptr_t nextHandle_ = 1;
  std::map<std::uintptr_t, std::uint64_t> handles_;  // handle -> the device generation it was opened on
  std::uintptr_t owner_ = 0;                         // the handle holding the lock, 0 for none
};

}  // namespace
}  // namespace platform::gfx

HRESULT DXVA2CreateDirect3DDeviceManager9(UINT* resetToken, IDirect3DDeviceManager9** manager) {
  if (!resetToken || !manager) return E_POINTER;
  static std::atomic<UINT> nextToken{1};
  const UINT token = nextToken++;
  const HRESULT hr = platform::CreateComObject<platform::gfx::HostDeviceManager9>(manager, platform::NoInit{}, token);
  // The caller's token is written only on success; a failed creation just skips a number.
  if (SUCCEEDED(hr)) *resetToken = token;
  return hr;
}
