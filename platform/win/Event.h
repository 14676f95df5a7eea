#pragma once
// Win32-style events: manual-reset events stay set until reset and release
// every waiter; automatic-reset events release one waiter and reset
// themselves. Waits take a time-out in milliseconds (INFINITE for none).

#include <mutex>
#include <span>
#include <vector>

#include "platform/win/Types.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

namespace platform {

struct EventWaiter;

class Event {
 public:
  enum class ResetMode { Manual, Automatic };

  explicit Event(ResetMode mode, bool initiallySet = false);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event();

  void Set();
  void Reset();
  // WAIT_OBJECT_0 when the event was (or became) set in time, else WAIT_TIMEOUT.
  DWORD Wait(DWORD timeoutMs = INFINITE);

 private:
  friend DWORD WaitForMultipleEvents(std::span<Event* const>, bool, DWORD);
  friend DWORD WaitForEventOrReadable(Event&, int);

  // Under the event's lock.
  void WakeOneWaitForAny();

  const bool manualReset_;
  // Each event guards its own state: events cross libraries, and every
  // library compiles the platform layer in, so a lock shared by name would
  // be one lock per library.
  std::mutex lock_;
  bool set_;
  std::vector<EventWaiter*> waiters_;
};

// Waits until any event (waitAll false: WAIT_OBJECT_0 + its index, the
// lowest set index winning) or every event at once (waitAll true:
// WAIT_OBJECT_0) is set. Automatic-reset events are reset by the wait that
// they release; with waitAll none is consumed before all are set.
// WAIT_FAILED for an empty list, a null event, or a wait that runs out of
// memory, which leaves every event as it was.
DWORD WaitForMultipleEvents(std::span<Event* const> events, bool waitAll, DWORD timeoutMs);

// Waits until the event is set (WAIT_OBJECT_0, consumed as a wait for it
// consumes it) or the descriptor is readable, has hung up or failed
// (WAIT_OBJECT_0 + 1), the event winning when both are so at the start;
// WAIT_FAILED when no such wait could be made.
DWORD WaitForEventOrReadable(Event& event, int descriptor);

}  // namespace platform
