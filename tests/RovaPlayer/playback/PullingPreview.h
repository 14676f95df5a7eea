#pragma once
// A preview whose thread pulls tuples as the preview host's does, shows each
// one to the test's look, if given, before it reports it drawn, and records
// the tags it drew.

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "RovaPreview.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class PullingPreview final : public platform::ComObject<IRovaPreview> {
 public:
  // Runs on the preview's thread with every tuple it pulled, a repeated one
  // too, while the tuple is the one on the screen.
  using Look = std::function<void(IRovaVideoFrameTuple* tuple, INT repeated)>;

  explicit PullingPreview(Look look = nullptr) : look_(std::move(look)) {}
  ~PullingPreview() override { StopThread(); }

  HRESULT SetParentWindow(HWND) noexcept override { return S_OK; }
  HRESULT GetWindowRect(RECT*) noexcept override { return E_FAIL; }
  HRESULT GetTrackRect(INT, RECT*, INT*) noexcept override { return E_FAIL; }
  HRESULT TrackFromPoint(INT, INT, INT*) noexcept override { return E_FAIL; }
  HRESULT SetWindowPosition(INT, INT, INT, INT, INT) noexcept override { return E_FAIL; }
  HRESULT CreatePreviewParentWindow(INT, RovaPreviewTrackParam*, IRovaPreviewVideoCallback* callback,
                                    void*) noexcept override {
    source_ = callback;
    return S_OK;
  }
  HRESULT DestroyWindows() noexcept override { return S_OK; }
  HRESULT StartThread() noexcept override {
    stop_ = false;
    thread_ = std::thread([this] {
      while (!stop_) {
        platform::ComPtr<IRovaVideoFrameTuple> tuple;
        INT repeated = 0;
        // A refused pull is asked again at once.
        if (source_->GetVideoFrame(tuple.ReleaseAndGetAddressOf(), 1, &repeated, nullptr) != S_OK) continue;
        if (look_) look_(tuple.Get(), repeated);
        if (!repeated) {
          std::lock_guard hold(lock_);
          drawn_.push_back(tuple->GetTag());
        }
        source_->FrameShown();
      }
    });
    return S_OK;
  }
  HRESULT StopThread() noexcept override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return S_OK;
  }
  HRESULT SetLayout(INT) noexcept override { return S_OK; }
  INT GetLayout() noexcept override { return 0; }

  std::vector<UINT64> Drawn() {
    std::lock_guard hold(lock_);
    return drawn_;
  }
  size_t DrawnCount() {
    std::lock_guard hold(lock_);
    return drawn_.size();
  }

 private:
  const Look look_;
  IRovaPreviewVideoCallback* source_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<UINT64> drawn_;
};
