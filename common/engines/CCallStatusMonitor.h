#pragma once
// The slow-call watchdog of the encode and remux engines. Before a call into
// an outside library that may hang, its owner sets the status text (the
// call's name, "mp4MuxDone()") and clears it after; a watchdog thread looks
// every second and logs the warning "Last status too slow - [text]" once a
// minute for as long as the same non-empty text stays set. Owners hold the
// monitor through a shared pointer.
// Threads: SetStatus from any thread; the text is copied out under the lock
// and logged without it.

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "TeskLogger.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

// The watchdog's time and its wait between looks, replaceable in tests.
class WatchdogClock {
 public:
  virtual ~WatchdogClock() = default;
  virtual ULONGLONG NowMs() = 0;
  // Waits up to ms for stop; true when stop is set.
  virtual bool WaitForStop(platform::Event& stop, DWORD ms) = 0;
};

class CCallStatusMonitor {
 public:
  // logger may be null: nothing is logged. Without a clock the system's.
  explicit CCallStatusMonitor(ITeskLogger* logger, std::shared_ptr<WatchdogClock> clock = nullptr);
  CCallStatusMonitor(const CCallStatusMonitor&) = delete;
  CCallStatusMonitor& operator=(const CCallStatusMonitor&) = delete;
  // Stops the watchdog and waits for its thread.
  ~CCallStatusMonitor();

  // Starts the watchdog thread ("CallStatusMonitor"); E_FAIL when it cannot
  // be started, S_FALSE when it runs already.
  [[nodiscard]] HRESULT Start();
  // Null clears the text.
  void SetStatus(const wchar_t* text);

 private:
  void Watch();
  std::wstring CurrentStatus();

  platform::ComPtr<ITeskLogger> logger_;
  std::shared_ptr<WatchdogClock> clock_;
  std::unique_ptr<platform::Event> stop_;
  std::thread thread_;
  std::mutex lock_;
  std::wstring status_;
};
