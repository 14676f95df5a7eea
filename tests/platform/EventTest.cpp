/*
 * Tests single waits, waits for any or all of several events, and waits that pair an event with a
 * descriptor. Zero timeouts serve as polls that show whether an event is set, and such a poll also
 * consumes an automatic one. The later tests need threads that are already asleep in a wait before
 * anything is signalled: Waiting provides them by polling Asleep, and SocketPair supplies the
 * descriptor.
 */
#include "platform/win/Event.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/win/Thread.h"
#include "support/WaitFor.h"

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
  // The second argument makes the event start out set.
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
  // The order of the threads does not matter: an automatic event set before anyone waits stays set
  // until a wait takes it.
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
  // Set in reverse order, so that the answer can only come from the place in the array: first is
  // reported at index 1, then second at index 2.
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
  EXPECT_EQ(a.Wait(0), WAIT_OBJECT_0) << "a was not consumed by the failed wait-all";
  // The poll above consumed a, so it is set again for the wait that is to succeed.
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
    // The loser needs a timeout, as no second Set comes to end its wait before the join.
    if (event.Wait(300) == WAIT_OBJECT_0) ++woken;
  };
  std::thread one(waiter);
  std::thread two(waiter);
  event.Set();
  one.join();
  two.join();
  EXPECT_EQ(woken.load(), 1);
}

// Whether the thread is asleep in the kernel, as a thread is that waits.
bool Asleep(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The line reads like "71 (name) S 1 ...". The name may itself hold spaces and brackets, so the
  // state is found two characters after the last closing bracket. A thread that is gone gives an
  // empty line and counts as not asleep.
  const size_t name = line.rfind(')');
  return name != std::string::npos && line.size() > name + 2 && line[name + 2] == 'S';
}

// A thread that waits as wait does, once it is asleep in that wait.
class Waiting {
 public:
  explicit Waiting(std::function<DWORD()> wait)
      : thread_([this, wait = std::move(wait)] {
          // The id is published before the wait begins, since the constructor needs it to look the
          // thread up.
          thread_id_ = gettid();
          result_ = wait();
        }) {
    EXPECT_TRUE(WaitFor([this] { return thread_id_ != 0 && Asleep(thread_id_); }));
  }
  // To be called exactly once: a second join fails, and destroying a thread never joined ends the
  // program.
  DWORD Result() {
    thread_.join();
    return result_;
  }

 private:
  std::atomic<pid_t> thread_id_{0};
  std::atomic<DWORD> result_{WAIT_FAILED};
  // Declared last, because members are built in this order and the thread writes to the other two
  // as soon as it starts.
  std::thread thread_;
};

// The wait woken for an automatic event may end on another of its events;
// the automatic event is then another wait's, which must be woken for it.
TEST(Event, AnAutomaticEventThatTheWaitWokenForItLeavesWakesTheNextWait) {
  // Which thread runs first is up to the scheduler, so several rounds are played.
  for (int round = 0; round < 5; ++round) {
    Event stop(Mode::Manual);
    Event work(Mode::Automatic);
    const std::array<Event*, 2> stopOrWork{&stop, &work};
    Waiting first([&] { return platform::WaitForMultipleEvents(stopOrWork, false, INFINITE); });
    std::atomic<bool> woken{false};
    Waiting second([&] {
      const DWORD result = work.Wait(INFINITE);
      woken = true;
      return result;
    });
    // The first wait finds stop at index 0 and ends on it, even if work was what woke it. work
    // then stays set, and the second wait must get it.
    stop.Set();
    work.Set();
    EXPECT_EQ(first.Result(), WAIT_OBJECT_0);
    // Polls with a limit, where calling Result at once could block for ever if the wake-up were
    // lost.
    const bool released = WaitFor([&] { return woken.load(); });
    if (!released) work.Set();  // ends the wait the wake-up did not reach
    EXPECT_EQ(second.Result(), WAIT_OBJECT_0);
    // Checked only after both threads are joined, since a failed ASSERT leaves the test at once.
    ASSERT_TRUE(released) << "round " << round;
    EXPECT_EQ(work.Wait(0), WAIT_TIMEOUT) << "taken once";
  }
}

// The two ends of a socket pair, closed with the test.
class SocketPair {
 public:
  SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_), 0); }
  ~SocketPair() {
    for (const int end : ends_)
      if (end >= 0) ::close(end);
  }
  int Watched() const { return ends_[0]; }
  // MSG_NOSIGNAL turns a send to a closed end into an error instead of a SIGPIPE.
  void Send() const { EXPECT_EQ(::send(ends_[1], "x", 1, MSG_NOSIGNAL), 1); }
  void HangUp() {
    ::close(ends_[1]);
    // Keeps the destructor from closing the number again, which may belong to another descriptor
    // by then.
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

// A wait for an event or a descriptor ends on whichever comes, what comes
// while the wait sleeps too, and consumes an automatic event only when it
// ends on it.
TEST(Event, WaitForEventOrReadableEndsOnWhicheverComes) {
  struct Case {
    const char* name;
    Mode mode;
    bool whileAsleep;
    std::function<void(Event&, SocketPair&)> happen;
    DWORD expected;
    bool eventLeftSet;
  };
  const Case cases[] = {
      {"event set before", Mode::Automatic, false, [](Event& e, SocketPair&) { e.Set(); }, WAIT_OBJECT_0, false},
      {"manual event set before", Mode::Manual, false, [](Event& e, SocketPair&) { e.Set(); }, WAIT_OBJECT_0, true},
      {"bytes before", Mode::Automatic, false, [](Event&, SocketPair& p) { p.Send(); }, WAIT_OBJECT_0 + 1, false},
      {"event set meanwhile", Mode::Automatic, true, [](Event& e, SocketPair&) { e.Set(); }, WAIT_OBJECT_0, false},
      {"bytes meanwhile", Mode::Automatic, true, [](Event&, SocketPair& p) { p.Send(); }, WAIT_OBJECT_0 + 1, false},
      {"hang-up meanwhile", Mode::Automatic, true, [](Event&, SocketPair& p) { p.HangUp(); }, WAIT_OBJECT_0 + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Event event(c.mode);
    SocketPair pair;
    if (!c.whileAsleep) {
      c.happen(event, pair);
      EXPECT_EQ(platform::WaitForEventOrReadable(event, pair.Watched()), c.expected);
    } else {
      Waiting waiting([&] { return platform::WaitForEventOrReadable(event, pair.Watched()); });
      // Waiting's constructor has returned, so the thread was seen asleep before this happens. A
      // hang-up counts as readable, being the end of the stream.
      c.happen(event, pair);
      EXPECT_EQ(waiting.Result(), c.expected);
    }
    // Also shows whether the wait consumed the event: a manual one stays set, an automatic one
    // that ended the wait does not.
    EXPECT_EQ(event.Wait(0), c.eventLeftSet ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
  }
}

// An automatic event set while a wait that ends on its descriptor was
// woken for it is the next wait's.
TEST(Event, AnAutomaticEventThatAWaitForADescriptorLeavesWakesTheNextWait) {
  for (int round = 0; round < 5; ++round) {
    Event work(Mode::Automatic);
    SocketPair pair;
    Waiting first([&] { return platform::WaitForEventOrReadable(work, pair.Watched()); });
    std::atomic<bool> woken{false};
    Waiting second([&] {
      const DWORD result = work.Wait(INFINITE);
      woken = true;
      return result;
    });
    pair.Send();
    work.Set();
    const DWORD ended = first.Result();
    const bool released = WaitFor([&] { return woken.load(); });
    if (!released) work.Set();  // ends the wait the wake-up did not reach
    EXPECT_EQ(second.Result(), WAIT_OBJECT_0);
    // Either signal may end the first wait. If it took the event, the second wait rightly slept on
    // until the extra Set; only an end on the descriptor leaves the event for it.
    if (ended == WAIT_OBJECT_0 + 1) {
      ASSERT_TRUE(released) << "round " << round;
    }
  }
}

TEST(Event, BadArgumentsFail) {
  Event event(Mode::Manual);
  const std::array<Event*, 2> withNull{&event, nullptr};
  EXPECT_EQ(platform::WaitForMultipleEvents(withNull, false, 0), WAIT_FAILED);
  // An empty list is an error too, not a wait that times out.
  EXPECT_EQ(platform::WaitForMultipleEvents({}, false, 0), WAIT_FAILED);
}

}  // namespace
