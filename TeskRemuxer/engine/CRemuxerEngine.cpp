/*
 * Runs one job at a time on a thread of its own and lets other threads steer and poll it. Starting
 * and stopping both go through EndRun under control_, so an earlier run is joined before its break
 * event is replaced. On the run thread, RunThread calls BeginLoop once, NextTurn on each pass of
 * its loop and FinishRun last. The pause flag and split threshold are atomics the loop reads as it
 * goes, while state and file list share stateLock_.
 */
#include "TeskRemuxer/engine/CRemuxerEngine.h"

#include <limits>
#include <system_error>

#include "platform/com/Boundary.h"
#include "platform/win/Thread.h"

namespace {

constexpr INT64 kSmallSplitLimit = 0x6400000;  // 100 MiB
// The two split rules meet at the limit: 95 percent of 100 MiB and 100 MiB less this margin are
// both 95 MiB, so the threshold does not jump there.
constexpr INT64 kLargeSplitMargin = 0x500000;  // 5 MiB
constexpr ULONGLONG kThroughputPeriodMs = 1000;
constexpr DWORD kPausedWaitMs = 100;

}  // namespace

// Now() calls clock_ without a check, so an empty clock is replaced here.
CRemuxerEngine::CRemuxerEngine(ITeskLogger* logger, Clock clock)
    : log_(logger), clock_(clock ? std::move(clock) : Clock([] { return platform::GetTickCount64(); })) {}

HRESULT CRemuxerEngine::SetStatusCallback(TeskRemuxerEngineStatusCallback callback, void* context) noexcept try {
  std::lock_guard hold(callbackLock_);
  callback_ = callback;
  context_ = context;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRemuxerEngine::Start() noexcept try {
  log_.Info(L"start remux");
  return LaunchRun();
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRemuxerEngine::LaunchRun() {
  // The earlier run ends first, so that its final state cannot follow the
  // new run's start.
  std::lock_guard hold(control_);
  EndRun();
  SetState(TeskRemuxerEngineState_Starting);
  try {
    // The event must exist before the thread starts, because NextTurn dereferences it. Manual
    // reset keeps it signalled after NextTurn has seen it, so FinishRun can still tell an abort
    // from an error.
    break_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
    thread_ = std::thread([this] { RunThread(); });
  } catch (const std::exception&) {
    break_.reset();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CRemuxerEngine::Pause() noexcept {
  // The flag belongs to the engine, not to a run: starting does not clear it, so a run started
  // while it is set pauses at its first turn.
  paused_.exchange(1);
  return S_OK;
}

HRESULT CRemuxerEngine::Resume() noexcept {
  paused_.exchange(0);
  return S_OK;
}

HRESULT CRemuxerEngine::Stop() noexcept try {
  std::lock_guard hold(control_);
  EndRun();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// A run that ended by itself is still joinable and is joined here. The event is set before the
// join, which would otherwise last until the job finished, and freed after it, since the run
// thread reads break_ without a lock. The run thread itself, a status callback included, must not
// get here: a thread cannot join itself.
void CRemuxerEngine::EndRun() {
  if (!thread_.joinable()) return;
  log_.Info(L"stop remux");
  break_->Set();
  thread_.join();
  break_.reset();
}

HRESULT CRemuxerEngine::SetSplitSize(INT64 bytes) noexcept {
  INT64 threshold = 0;
  // Zero or less turns splitting off. 50,000,000 gives 47,500,000; 200 MiB gives 195 MiB.
  if (bytes > 0) threshold = bytes <= kSmallSplitLimit ? bytes * 95 / 100 : bytes - kLargeSplitMargin;
  splitThreshold_ = threshold;
  return S_OK;
}

INT CRemuxerEngine::GetState() noexcept {
  CAutoLock hold(&stateLock_);
  return state_;
}

INT CRemuxerEngine::GetResultOutputFileCount() noexcept {
  CAutoLock hold(&stateLock_);
  return static_cast<INT>(outputFiles_.size());
}

HRESULT CRemuxerEngine::GetResultOutputFilePath(INT index, const wchar_t** path) noexcept {
  if (!path) return E_POINTER;
  CAutoLock hold(&stateLock_);
  // The cast turns a negative index into a huge one, -1 into 4294967295, so one comparison refuses
  // both ends.
  if (static_cast<std::size_t>(static_cast<UINT>(index)) >= outputFiles_.size()) return E_INVALIDARG;
  // A deque keeps its elements in place as it grows, so the text stays
  // valid while later files are appended.
  *path = outputFiles_[static_cast<std::size_t>(index)].c_str();
  return S_OK;
}

void CRemuxerEngine::SendStatus(DWORD status, INT value, INT64 parameter) {
  TeskRemuxerEngineStatusCallback callback = nullptr;
  void* context = nullptr;
  {
    // The pair is copied under the lock and called outside it, so a callback may itself call
    // SetStatusCallback. A call already under way can still use the old pair after a replacement.
    std::lock_guard hold(callbackLock_);
    callback = callback_;
    context = context_;
  }
  if (callback) callback(status, value, parameter, context);
}

void CRemuxerEngine::SetState(INT state) {
  CAutoLock hold(&stateLock_);
  state_ = state;
}

void CRemuxerEngine::AddOutputFile(const std::wstring& path) {
  CAutoLock hold(&stateLock_);
  outputFiles_.push_back(path);
}

bool CRemuxerEngine::BreakSignalled() { return break_->Wait(0) == WAIT_OBJECT_0; }

void CRemuxerEngine::BeginLoop() {
  lastReport_ = Now();
  bytesSinceReport_ = 0;
}

CRemuxerEngine::Turn CRemuxerEngine::NextTurn(const wchar_t* loopName) {
  const bool paused = paused_.load() != 0;
  // While paused, this wait is also the loop's sleep, and a stop cuts it short.
  if (break_->Wait(paused ? kPausedWaitMs : 0) == WAIT_OBJECT_0) {
    log_.Info(L"thread break command detected in %s()", loopName);
    return Turn::Break;
  }
  const ULONGLONG now = Now();
  if (now - lastReport_ > kThroughputPeriodMs) {
    // The value is 32 bits wide; a faster second reports the largest value.
    const UINT64 bytes = std::min<UINT64>(bytesSinceReport_, std::numeric_limits<INT>::max());
    // The byte count goes with the milliseconds it took: 5,000,000 bytes in 1,250 ms are sent as
    // those two numbers, and the receiver works out the rate.
    SendStatus(TeskRemuxerEngineStatus_RemuxThroughput, static_cast<INT>(bytes), static_cast<INT64>(now - lastReport_));
    lastReport_ = now;
    bytesSinceReport_ = 0;
  }
  if (paused) {
    SetState(TeskRemuxerEngineState_Paused);
    return Turn::Paused;
  }
  SetState(TeskRemuxerEngineState_Running);
  return Turn::Move;
}

void CRemuxerEngine::FinishRun(HRESULT result, RunKind kind) {
  // The break event counts only with a failure: a copy that completes just as Stop is called still
  // ends as done.
  if (FAILED(result) && BreakSignalled()) {
    if (kind == RunKind::Copy)
      log_.Info(L"thread break command detected in CopyThread()");
    else
      log_.Info(L"thread break command detected in RemuxThread()");
    SendStatus(TeskRemuxerEngineStatus_RemuxAbort);
    SetState(TeskRemuxerEngineState_Aborted);
  } else if (FAILED(result)) {
    if (kind == RunKind::Copy)
      log_.Error(L"copy error stop - result : %08x", result);
    else
      log_.Error(L"remux error stop - result : %08x", result);
    SendStatus(TeskRemuxerEngineStatus_RemuxErrorStop, result);
    SetState(TeskRemuxerEngineState_Error);
  } else {
    if (kind == RunKind::Copy) log_.Info(L"copy done");
    SendStatus(TeskRemuxerEngineStatus_RemuxDone);
    SetState(TeskRemuxerEngineState_Done);
  }
}
