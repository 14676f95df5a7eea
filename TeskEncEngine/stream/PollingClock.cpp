/*
 * Backs the polling waits with the system's tick count and real thread sleeps, which may last
 * longer than asked.
 */
#include "TeskEncEngine/stream/PollingClock.h"

#include <chrono>
#include <thread>

#include "platform/win/Thread.h"

namespace {

class SystemClock final : public PollingClock {
 public:
  ULONGLONG NowMs() override { return platform::GetTickCount64(); }
  void SleepMs(DWORD ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

std::shared_ptr<PollingClock> SystemPollingClock() { return std::make_shared<SystemClock>(); }
