/*
 * Runs tasks on the worker pool and checks how they are shared out, what happens to them without
 * workers and what destruction does with those still queued. A task is a plain function with a
 * context pointer, here a Gate of events or a Tally under a lock, which the test keeps on its own
 * stack. The tests steer the workers through these events and not by timing, and bound each event
 * wait so that a fault fails instead of hanging.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

namespace {

using platform::ComPtr;
using platform::Event;

// Long enough never to pass on a loaded machine; it only stops a hang.
constexpr DWORD kHangGuardMs = 30000;

ComPtr<IRovaThreadPool> MakePool(INT threads) {
  ComPtr<IRovaThreadPool> pool;
  EXPECT_EQ(CreateRovaThreadPool(pool.ReleaseAndGetAddressOf(), threads, nullptr), S_OK);
  return pool;
}

// Manual reset keeps an event set after a wait, so the same one can be waited for again, as
// fast.done is below.
struct Gate {
  Event started{Event::ResetMode::Manual};
  Event open{Event::ResetMode::Manual};
  Event done{Event::ResetMode::Manual};
};

DWORD WaitForGateThenFinish(void* context) {
  auto& gate = *static_cast<Gate*>(context);
  gate.started.Set();
  // The result is ignored: if nobody opens the gate, the task still ends after the guard time and
  // the worker is freed.
  gate.open.Wait(kHangGuardMs);
  gate.done.Set();
  return 0;
}

DWORD Finish(void* context) {
  static_cast<Gate*>(context)->done.Set();
  return 0;
}

struct Tally {
  std::mutex lock;
  std::vector<int> order;
  std::string threadName;
  int next = 0;
};

DWORD Count(void* context) {
  auto& tally = *static_cast<Tally*>(context);
  // Linux thread names take at most 16 bytes with the terminator.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  std::lock_guard hold(tally.lock);
  tally.order.push_back(tally.next++);
  tally.threadName = name;
  return 0;
}

// Submitted back to back, the second task runs while the first still
// blocks: the burst is shared by both workers.
TEST(ThreadPool, TheWaiterForTwoTasksIsReleasedWhenTheSlowerEnds) {
  auto pool = MakePool(2);
  Gate slow, fast;
  ASSERT_EQ(pool->Submit(&WaitForGateThenFinish, &slow), S_OK);
  ASSERT_EQ(pool->Submit(&Finish, &fast), S_OK);
  ASSERT_EQ(fast.done.Wait(kHangGuardMs), WAIT_OBJECT_0);
  Event* both[] = {&slow.done, &fast.done};
  // A timeout of zero only polls. The fast task is done but the slow one is held at its gate, so
  // waiting for both must time out.
  EXPECT_EQ(platform::WaitForMultipleEvents(both, true, 0), WAIT_TIMEOUT);
  slow.open.Set();
  EXPECT_EQ(platform::WaitForMultipleEvents(both, true, kHangGuardMs), WAIT_OBJECT_0);
}

TEST(ThreadPool, RunsTasksInSubmissionOrderOnNamedWorkers) {
  auto pool = MakePool(1);
  Tally tally;
  Gate last;
  for (int i = 0; i < 100; ++i) ASSERT_EQ(pool->Submit(&Count, &tally), S_OK);
  ASSERT_EQ(pool->Submit(&Finish, &last), S_OK);
  ASSERT_EQ(last.done.Wait(kHangGuardMs), WAIT_OBJECT_0);
  std::lock_guard hold(tally.lock);
  std::vector<int> expected(100);
  for (int i = 0; i < 100; ++i) expected[std::size_t(i)] = i;
  EXPECT_EQ(tally.order, expected);
  // The kernel keeps the first 15 bytes of "Thread pool WorkerThread".
  EXPECT_EQ(tally.threadName, "Thread pool Wor");
}

TEST(ThreadPool, APoolWithoutWorkersDropsItsTasksUnrun) {
  for (INT threads : {0, -3}) {
    Tally tally;
    {
      // The pool is released at the end of this block, before the tally is read, so a task run as
      // late as destruction would be noticed too.
      auto pool = MakePool(threads);
      for (int i = 0; i < 5; ++i) ASSERT_EQ(pool->Submit(&Count, &tally), S_OK);
    }
    EXPECT_TRUE(tally.order.empty()) << threads << " threads";
  }
}

// A worker that is running tasks when destruction begins runs every task it
// can still take before it stops.
TEST(ThreadPool, DestructionLetsABusyWorkerFinishTheQueue) {
  auto pool = MakePool(1);
  Gate blocker;
  Tally tally;
  ASSERT_EQ(pool->Submit(&WaitForGateThenFinish, &blocker), S_OK);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(pool->Submit(&Count, &tally), S_OK);
  // Destruction must find the worker inside a task; released earlier, the pool might not have
  // started any.
  ASSERT_EQ(blocker.started.Wait(kHangGuardMs), WAIT_OBJECT_0);
  std::atomic<bool> released{false};
  // Dropping the last reference blocks until the worker stops, and the worker waits for the gate
  // that this thread opens. Releasing here would stall until the guard time ran out.
  std::thread releaser([&] {
    pool = nullptr;
    released = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(released);
  blocker.open.Set();
  releaser.join();
  // The pool is gone once the releaser has joined, so the tally is read without its lock.
  EXPECT_EQ(tally.order.size(), 10u);
}

TEST(ThreadPool, AnswersOnlyItsOwnInterface) {
  auto pool = MakePool(1);
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(pool.As(unknown), S_OK);
  ComPtr<IRovaSampleCalc> other;
  EXPECT_EQ(pool.As(other), E_NOINTERFACE);
}

}  // namespace
