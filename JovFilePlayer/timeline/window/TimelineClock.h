#pragma once
// The time and the waits of the timeline window's seeking: the spacing of
// drag seeks and the bounded wait for the player to arrive at a frame.
// Tests replace it with a clock that moves only when they say.
//
// Threads: any; an implementation serves the UI thread and the seek worker
// at once.

#include <memory>
#include <span>

#include "platform/win/Event.h"
#include "platform/win/Types.h"

class TimelineClock {
 public:
  virtual ~TimelineClock() = default;
  virtual ULONGLONG NowMs() = 0;
  virtual void SleepMs(DWORD ms) = 0;
  // WAIT_OBJECT_0 + the index of the first event set, or WAIT_TIMEOUT once
  // timeoutMs (INFINITE for none) have passed on this clock.
  virtual DWORD WaitForAny(std::span<platform::Event* const> events, DWORD timeoutMs) = 0;
};

// The system's monotonic clock, real sleeps and real waits.
std::shared_ptr<TimelineClock> SystemTimelineClock();
