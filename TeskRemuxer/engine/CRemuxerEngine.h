#pragma once
// The part every remux and copy engine shares: the status callback, the run
// thread with its break event and pause flag, the state, the split
// threshold and the list of files written. A derived engine fills in the
// run (RunThread) and must call Stop in its own destructor, so that the run
// has ended before its members go.
//
// Threads: the caller's thread starts, pauses, resumes, stops and polls;
// the run thread sends statuses (no lock held) and appends output files.
// The final status (8, 9 or 10) is sent before the final state is set.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "TeskRemuxer.h"
#include "common/log/TeskLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ServerObject.h"
#include "platform/win/Event.h"

class CRemuxerEngine : public platform::ServerObject<ITeskFileRemuxerEngine> {
 public:
  // Milliseconds of a monotonic clock.
  using Clock = std::function<ULONGLONG()>;

  HRESULT SetStatusCallback(TeskRemuxerEngineStatusCallback callback, void* context) noexcept override;
  HRESULT Start() noexcept override;
  HRESULT Pause() noexcept override;
  HRESULT Resume() noexcept override;
  HRESULT Stop() noexcept override;
  HRESULT SetSplitSize(INT64 bytes) noexcept override;
  INT GetState() noexcept override;
  INT GetResultOutputFileCount() noexcept override;
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override;

 protected:
  // A null clock is the system's tick count.
  CRemuxerEngine(ITeskLogger* logger, Clock clock);

  enum class RunKind { Copy, Remux };
  enum class Turn { Break, Paused, Move };

  const CTeskLog& Log() const { return log_; }
  ULONGLONG Now() const { return clock_(); }
  INT64 SplitThreshold() const { return splitThreshold_.load(); }

  // What Start does after its first line: ends an earlier run, sets the
  // state to 0 and starts the run thread with a new break event.
  [[nodiscard]] HRESULT LaunchRun();
  void SendStatus(DWORD status, INT value = 0, INT64 parameter = 0);
  void SetState(INT state);
  void AddOutputFile(const std::wstring& path);
  [[nodiscard]] bool BreakSignalled();

  // The data loop's turns. BeginLoop starts the throughput clock; each
  // NextTurn waits on the break event (0 ms, 100 ms while paused), reports
  // the throughput when more than a second has passed, and sets the state
  // to paused or running. loopName names the loop in the break line.
  void BeginLoop();
  Turn NextTurn(const wchar_t* loopName);
  void CountBytes(UINT64 bytes) { bytesSinceReport_ += bytes; }

  // Ends the run: an abort when a failure meets a signalled break event
  // (status 10, state 5), else an error stop (status 9, state 4), else done
  // (status 8, state 3).
  void FinishRun(HRESULT result, RunKind kind);

 private:
  virtual void RunThread() = 0;
  // Signals the break event and waits for the run thread; control_ held.
  void EndRun();

  CTeskLog log_;
  Clock clock_;

  // Start and Stop, from whatever thread calls them.
  std::mutex control_;
  std::thread thread_;
  std::unique_ptr<platform::Event> break_;

  CCritSec stateLock_;
  INT state_ = TeskRemuxerEngineState_Created;
  std::deque<std::wstring> outputFiles_;

  std::mutex callbackLock_;
  TeskRemuxerEngineStatusCallback callback_ = nullptr;
  void* context_ = nullptr;

  std::atomic<LONG> paused_{0};
  std::atomic<INT64> splitThreshold_{0};

  // Run thread only.
  ULONGLONG lastReport_ = 0;
  UINT64 bytesSinceReport_ = 0;
};
