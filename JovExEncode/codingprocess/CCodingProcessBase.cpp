/*
 * Drives one job run at a time over a worker thread: set-up happens on the caller's thread inside
 * Start, and RunThread starts only once that has succeeded. Start and Stop take control_ for their
 * whole length, so a Stop arriving during set-up signals through the stopRequests_ counter first
 * and only then waits for the lock. The run reports through Post, which reads the window that
 * Start stores and StopLocked clears after the join.
 */
#include "JovExEncode/codingprocess/CCodingProcessBase.h"

#include "TeskDBRegisterJobInfo.h"
#include "common/log/TeskRovaLoggerHelper.h"
#include "platform/com/Boundary.h"
#include "platform/ui/MessageBridge.h"

CCodingProcessBase::CCodingProcessBase(ITeskLogger* logger, ITeskDBEncoderSetting* preset, ITeskDBRegisterJobInfo* job,
                                       UINT readerOpenFlags, VolumeProbe volume, const wchar_t* startLine,
                                       const wchar_t* stopLine)
    : log_(logger),
      preset_(preset),
      job_(job),
      readerOpenFlags_(readerOpenFlags),
      volume_(volume),
      startLine_(startLine),
      stopLine_(stopLine) {}

// Destroying a std::thread that is still joinable ends the process, so the run must already have
// been joined by the derived destructor's Stop.
CCodingProcessBase::~CCodingProcessBase() = default;

HRESULT CCodingProcessBase::Init() {
  if (!preset_ || !job_) return E_POINTER;
  // Without a logger the media libraries log nothing either.
  if (log_.Get()) {
    if (const HRESULT made = CreateRovaLoggerHelperOverTeskLogger(log_.Get(), mediaLogger_.ReleaseAndGetAddressOf());
        FAILED(made))
      return made;
  }
  return UpdateActivityTime();
}

HRESULT CCodingProcessBase::Start(HWND progressWindow) noexcept try {
  const std::lock_guard guard(control_);
  log_.Info(L"%s", startLine_);
  UpdateActivityTime();
  // Joins a previous run first: assigning to a joinable thread_ further down would terminate the
  // process, and the old run could still touch resultFiles_.
  StopLocked();
  // Taken after the old run has ended, so only a Stop from here on cancels the set-up. One counted
  // earlier is waiting for control_ and ends the new run as soon as Start returns.
  const unsigned stops = stopRequests_.load();
  window_ = progressWindow;
  {
    const std::lock_guard results(resultLock_);
    resultFiles_.clear();
  }

  HRESULT hr = SetUp();
  if (SUCCEEDED(hr) && StopRequestedSince(stops)) hr = E_ABORT;
  if (SUCCEEDED(hr)) {
    // The event is manual-reset and still set from an earlier stop. A Stop whose signal is wiped
    // here is not lost, because its StopLocked sets the event again once Start releases control_.
    stopEvent_.Reset();
    thread_ = std::thread(&CCodingProcessBase::RunThread, this);
    return hr;
  }
  log_.Error(L"start error : %08x", static_cast<UINT>(hr));
  // Posted before StopLocked, which forgets the window.
  if (hr == E_ABORT)
    Post(WM_ENCODE_STATUS, EncodeStatus_Cancelled, E_ABORT);
  else
    Post(WM_ENCODE_STATUS, EncodeStatus_Error, hr);
  StopLocked();
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CCodingProcessBase::Stop() noexcept try {
  // Counted before the lock is taken; otherwise a Start in the middle of SetUp could not see the
  // request until it had finished.
  ++stopRequests_;
  // Ends a wait of the run at once, also while Start still holds control_.
  stopEvent_.Set();
  const std::lock_guard guard(control_);
  StopLocked();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CCodingProcessBase::StopLocked() {
  if (stopLine_) log_.Info(L"%s", stopLine_);
  if (thread_.joinable()) {
    stopEvent_.Set();
    thread_.join();
  }
  // Cleared only after the join, so the run's last messages still reach the window and none follow
  // once Stop has returned.
  window_ = nullptr;
}

HRESULT CCodingProcessBase::UpdateActivityTime() noexcept try {
  const std::lock_guard guard(activityLock_);
  activityTime_ = std::chrono::system_clock::now();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

std::chrono::system_clock::time_point CCodingProcessBase::ActivityTime() {
  const std::lock_guard guard(activityLock_);
  return activityTime_;
}

HRESULT CCodingProcessBase::GetResultFiles(std::vector<std::wstring>* files) noexcept try {
  if (!files) return E_POINTER;
  const std::lock_guard guard(resultLock_);
  *files = resultFiles_;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CCodingProcessBase::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  // A window that is gone takes nothing; the run goes on.
  platform::ui::PostMessage(window_.load(), message, wParam, lParam);
}
