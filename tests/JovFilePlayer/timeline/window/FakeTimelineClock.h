#pragma once
// A clock for the timeline's seeking that moves only when the test says,
// by Advance or by a sleep on it. Its waits poll their events under the
// clock's lock, and a wait that has nothing to do yet sleeps; the test
// counts the waits that returned, and waits until the worker has looked at
// everything done before and gone to sleep again.

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "JovFilePlayer/timeline/window/TimelineClock.h"

class FakeTimelineClock final : public TimelineClock {
 public:
  ULONGLONG NowMs() override {
    std::lock_guard<std::mutex> held(lock_);
    return now_;
  }
  void SleepMs(DWORD ms) override { Advance(ms); }
  DWORD WaitForAny(std::span<platform::Event* const> events, DWORD timeoutMs) override {
    std::unique_lock<std::mutex> held(lock_);
    const ULONGLONG deadline =
        timeoutMs == INFINITE ? std::numeric_limits<ULONGLONG>::max() : now_ + static_cast<ULONGLONG>(timeoutMs);
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
      result = platform::WaitForMultipleEvents(events, false, 0);
      if (result != WAIT_TIMEOUT || now_ >= deadline) break;
      ++sleeps_;
      changed_.notify_all();
      changed_.wait_for(held, std::chrono::milliseconds(1));
    }
    ++wakes_;
    return result;
  }

  void Advance(ULONGLONG ms) {
    std::lock_guard<std::mutex> held(lock_);
    now_ += ms;
    changed_.notify_all();
  }
  // Returns once a waiter looked at its events and the time after this call
  // began and found nothing to do; false when none did within 10 s.
  bool WaitUntilSettled() {
    std::unique_lock<std::mutex> held(lock_);
    const long target = sleeps_ + 1;
    return changed_.wait_for(held, std::chrono::seconds(10), [&] { return sleeps_ >= target; });
  }
  long Wakes() {
    std::lock_guard<std::mutex> held(lock_);
    return wakes_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  ULONGLONG now_ = 0;
  long sleeps_ = 0;
  long wakes_ = 0;
};
