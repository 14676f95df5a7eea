/*
 * Pins down the Win32 meaning of events built on the platform layer: manual and automatic reset,
 * timeouts, and waits for one or all of several events. Most checks wait with a timeout of 0,
 * which reads the state without blocking; the threaded ones use bounded waits in the test thread
 * so that a lost wake-up fails instead of hanging there.
 */
#include "platform/win/Event.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "platform/win/Thread.h"

namespace {

using platform::Event;
using Mode = Event::ResetMode;

TEST(Event, ManualResetStaysSetForEveryWaiterUntilReset) {
  Event event(Mode::Manual);
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
  event.Set();
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  event.Reset();
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, AutomaticResetReleasesOneWaitOnly) {
  // The second argument creates the event already set, so the first wait succeeds without a Set.
  Event event(Mode::Automatic, true);
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, WaitTimesOutAfterRoughlyTheTimeGiven) {
  Event event(Mode::Manual);
  const auto start = platform::GetTickCount64();
  EXPECT_EQ(event.Wait(50), WAIT_TIMEOUT);
  EXPECT_GE(platform::GetTickCount64() - start, 50u);
}

TEST(Event, SetOnAnotherThreadWakesAnInfiniteWait) {
  Event request(Mode::Automatic);
  Event done(Mode::Automatic);
  std::thread worker([&] {
    ASSERT_EQ(request.Wait(INFINITE), WAIT_OBJECT_0);
    done.Set();
  });
  // This may run before the worker starts waiting; the event stays set until a wait consumes it,
  // so either order works.
  request.Set();
  EXPECT_EQ(done.Wait(10000), WAIT_OBJECT_0);
  worker.join();
}

TEST(Event, WaitForAnyReportsTheLowestSetIndexAndConsumesOnlyIt) {
  Event stop(Mode::Manual);
  Event first(Mode::Automatic);
  Event second(Mode::Automatic);
  const std::array<Event*, 3> events{&stop, &first, &second};

  EXPECT_EQ(platform::WaitForMultipleEvents(events, false, 0), WAIT_TIMEOUT);
  // Set in the opposite order to the array, so that an answer of index 1 first shows that position
  // decides, not the time of setting.
  second.Set();
  first.Set();
  EXPECT_EQ(platform::WaitForMultipleEvents(events, false, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(platform::WaitForMultipleEvents(events, false, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(platform::WaitForMultipleEvents(events, false, 0), WAIT_TIMEOUT);
  stop.Set();
  EXPECT_EQ(platform::WaitForMultipleEvents(events, false, 0), WAIT_OBJECT_0);
  EXPECT_EQ(platform::WaitForMultipleEvents(events, false, 0), WAIT_OBJECT_0) << "manual reset stays set";
}

TEST(Event, WaitForAllConsumesNothingUntilEveryEventIsSet) {
  Event a(Mode::Automatic);
  Event b(Mode::Automatic);
  const std::array<Event*, 2> events{&a, &b};
  a.Set();
  EXPECT_EQ(platform::WaitForMultipleEvents(events, true, 20), WAIT_TIMEOUT);
  // This wait also consumes a, so it must be set again before the next wait for all.
  EXPECT_EQ(a.Wait(0), WAIT_OBJECT_0) << "a was not consumed by the failed wait-all";
  a.Set();
  std::thread setter([&] { b.Set(); });
  EXPECT_EQ(platform::WaitForMultipleEvents(events, true, 10000), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(a.Wait(0), WAIT_TIMEOUT);
  EXPECT_EQ(b.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, AutomaticEventWakesExactlyOneOfTwoWaiters) {
  Event event(Mode::Automatic);
  std::atomic<int> woken{0};
  auto waiter = [&] {
    // The thread that loses times out after 300 ms, which lets both joins return.
    if (event.Wait(300) == WAIT_OBJECT_0) ++woken;
  };
  std::thread one(waiter);
  std::thread two(waiter);
  event.Set();
  one.join();
  two.join();
  EXPECT_EQ(woken.load(), 1);
}

TEST(Event, BadArgumentsFail) {
  Event event(Mode::Manual);
  const std::array<Event*, 2> withNull{&event, nullptr};
  EXPECT_EQ(platform::WaitForMultipleEvents(withNull, false, 0), WAIT_FAILED);
  // An empty list fails at once, as there is nothing that could ever end the wait.
  EXPECT_EQ(platform::WaitForMultipleEvents({}, false, 0), WAIT_FAILED);
}

}  // namespace
