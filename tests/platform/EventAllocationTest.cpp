// A wait that runs out of memory fails and leaves every event as it was:
// no event keeps the waiter of a wait that has returned.

#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "platform/win/Event.h"
#include "support/RefusedAllocations.h"

namespace {

using platform::Event;
using Mode = Event::ResetMode;

TEST(EventAllocationFailure, AWaitThatRunsOutOfMemoryFailsAndLeavesNoWaiterBehind) {
  for (const bool waitAll : {false, true}) {
    SCOPED_TRACE(waitAll ? "wait for all" : "wait for any");
    Event first(Mode::Automatic);
    Event second(Mode::Manual);
    Event third(Mode::Automatic);
    const std::array<Event*, 3> events{&first, &second, &third};
    // Every allocation the wait makes is refused in turn, until one wait
    // makes all of its own and times out.
    for (long allowed = 0;; ++allowed) {
      SCOPED_TRACE(allowed);
      DWORD woken = 0;
      bool refused = false;
      {
        const RefuseOneAllocation refusing(allowed);
        woken = platform::WaitForMultipleEvents(events, waitAll, 50);
        refused = refusing.Refused();
      }
      if (!refused) {
        EXPECT_EQ(woken, WAIT_TIMEOUT);
        break;
      }
      EXPECT_EQ(woken, WAIT_FAILED);
      // A waiter left registered would be woken here, after its wait ended.
      for (Event* event : events) {
        event->Set();
        event->Reset();
      }
    }
    // The events still wake a wait that comes later.
    std::thread setter([&] {
      for (Event* event : events) event->Set();
    });
    EXPECT_EQ(platform::WaitForMultipleEvents(events, waitAll, 10000), WAIT_OBJECT_0);
    setter.join();
  }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Frames outlive their calls for a while, so that a waiter that a returned
// wait left with an event is reported where the event touches it.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "detect_stack_use_after_return=1";
}
#endif
