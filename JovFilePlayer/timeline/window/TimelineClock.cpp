/*
 * Puts the timeline clock on the system's tick count, real sleeps and real event waits; the class
 * holds no state, so threads can share one instance, and each factory call makes another.
 */
#include "JovFilePlayer/timeline/window/TimelineClock.h"

#include <chrono>
#include <thread>

#include "platform/win/Thread.h"

namespace {

class SystemClock final : public TimelineClock {
 public:
  ULONGLONG NowMs() override { return platform::GetTickCount64(); }
  void SleepMs(DWORD ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  DWORD WaitForAny(std::span<platform::Event* const> events, DWORD timeoutMs) override {
    return platform::WaitForMultipleEvents(events, false, timeoutMs);
  }
};

}  // namespace

std::shared_ptr<TimelineClock> SystemTimelineClock() { return std::make_shared<SystemClock>(); }
