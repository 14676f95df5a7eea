/*
 * Checks the life of a worker that is stopped through an event. Start hands the work a stop event,
 * and Stop, another Start or the destructor sets it and returns only after the work has. WorkRun
 * records what the work saw, and its began event tells the test when the work is running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "common/threads/StoppableThread.h"

namespace {

// Long enough for a loaded machine; a wait that runs out is a failure.
constexpr DWORD kWaitMs = 20000;

// What one run of the work saw: the event not set at its start, then set.
struct WorkRun {
  platform::Event began{platform::Event::ResetMode::Manual};
  // Starts as true, so work that never looked at the event fails the check for false.
  std::atomic<bool> setAtStart{true};
  std::atomic<bool> returned{false};

  // The returned work holds a pointer to this object, which must outlive the run.
  auto Work() {
    return [this](platform::Event& stop) {
      setAtStart = stop.Wait(0) == WAIT_OBJECT_0;
      began.Set();
      (void)stop.Wait(INFINITE);
      returned = true;
    };
  }
};

TEST(StoppableThread, StopSetsTheEventTheWorkWaitsOnAndReturnsAfterIt) {
  StoppableThread thread;
  thread.Stop();  // nothing started
  EXPECT_FALSE(thread.Started());
  WorkRun first;
  thread.Start(first.Work());
  ASSERT_EQ(first.began.Wait(kWaitMs), WAIT_OBJECT_0);
  EXPECT_FALSE(first.setAtStart);
  EXPECT_TRUE(thread.Started());
  EXPECT_FALSE(first.returned);
  thread.Stop();
  EXPECT_TRUE(first.returned);
  EXPECT_FALSE(thread.Started());
}

TEST(StoppableThread, AStartStopsTheWorkBeforeAndHandsTheNextTheEventNotSet) {
  StoppableThread thread;
  WorkRun first;
  WorkRun second;
  thread.Start(first.Work());
  ASSERT_EQ(first.began.Wait(kWaitMs), WAIT_OBJECT_0);
  thread.Start(second.Work());
  // Start itself has waited for the first work; no Stop was called.
  EXPECT_TRUE(first.returned);
  ASSERT_EQ(second.began.Wait(kWaitMs), WAIT_OBJECT_0);
  EXPECT_FALSE(second.setAtStart);
  EXPECT_FALSE(second.returned);
  thread.Stop();
  WorkRun third;
  thread.Start(third.Work());
  ASSERT_EQ(third.began.Wait(kWaitMs), WAIT_OBJECT_0);
  EXPECT_FALSE(third.setAtStart) << "a start after a stop";
}

TEST(StoppableThread, GoingAwayStopsTheWorkAndAWorkDoneByItselfIsStillStarted) {
  WorkRun run;
  {
    StoppableThread thread;
    thread.Start(run.Work());
    ASSERT_EQ(run.began.Wait(kWaitMs), WAIT_OBJECT_0);
  }
  EXPECT_TRUE(run.returned);

  StoppableThread thread;
  platform::Event done(platform::Event::ResetMode::Manual);
  std::vector<int> moved{1, 2, 3};
  std::atomic<int> sum{0};
  thread.Start([&done, &sum, values = std::move(moved)](platform::Event&) {
    for (int value : values) sum += value;
    done.Set();
  });
  ASSERT_EQ(done.Wait(kWaitMs), WAIT_OBJECT_0);
  // Started stays true after the work has ended by itself, until Stop is called.
  EXPECT_TRUE(thread.Started());
  thread.Stop();
  EXPECT_EQ(sum, 6);
  EXPECT_FALSE(thread.Started());
}

}  // namespace
