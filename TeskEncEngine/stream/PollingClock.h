#pragma once
// The time and the 1 ms sleeps of the engine's polling waits, replaceable in
// tests so that no test waits a real minute.

#include <memory>

#include "platform/win/Types.h"

class PollingClock {
 public:
  virtual ~PollingClock() = default;
  virtual ULONGLONG NowMs() = 0;
  virtual void SleepMs(DWORD ms) = 0;
};

// The system's monotonic clock and real sleeps.
std::shared_ptr<PollingClock> SystemPollingClock();
