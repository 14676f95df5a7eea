#include "platform/win/Event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace platform {

// A wait on several events holds all their locks while it tests and
// consumes them, taken in one order (by address) so that two waits never
// take them the other way round. Each waiter has its own condition
// variable, registered with the events it waits on; a set event notifies it
// under the event's own lock, which the waiter gives up only inside the
// condition variable's wait, so no wake-up falls between.
// An automatic-reset event releases one wait: of the waits for any event
// only the first registered is woken, and one that ends on another of its
// events passes the wake on; a wait for all, which may not be able to take
// it, is always woken. A wait that polls a descriptor beside its event is
// woken through an eventfd of its own instead.
struct EventWaiter {
  std::condition_variable_any wake;
  bool waitAll;
  int wakeDescriptor = -1;

  void Wake() {
    if (wakeDescriptor < 0) {
      wake.notify_one();
      return;
    }
    const uint64_t one = 1;
    // A full counter has a wake-up pending already.
    [[maybe_unused]] const ssize_t written = ::write(wakeDescriptor, &one, sizeof one);
  }
};

namespace {

class EventLocks {
 public:
  explicit EventLocks(std::vector<std::mutex*> locks) : locks_(std::move(locks)) {
    std::sort(locks_.begin(), locks_.end(), std::less<>());
    locks_.erase(std::unique(locks_.begin(), locks_.end()), locks_.end());
  }
  void lock() {
    for (std::mutex* each : locks_) each->lock();
  }
  void unlock() {
    for (auto each = locks_.rbegin(); each != locks_.rend(); ++each) (*each)->unlock();
  }

 private:
  std::vector<std::mutex*> locks_;
};

}  // namespace

Event::Event(ResetMode mode, bool initiallySet) : manualReset_(mode == ResetMode::Manual), set_(initiallySet) {}

Event::~Event() = default;

void Event::Set() {
  std::lock_guard guard(lock_);
  set_ = true;
  if (manualReset_) {
    for (EventWaiter* waiter : waiters_) waiter->Wake();
    return;
  }
  for (EventWaiter* waiter : waiters_)
    if (waiter->waitAll) waiter->Wake();
  WakeOneWaitForAny();
}

void Event::WakeOneWaitForAny() {
  const auto first = std::find_if(waiters_.begin(), waiters_.end(), [](EventWaiter* w) { return !w->waitAll; });
  if (first != waiters_.end()) (*first)->Wake();
}

void Event::Reset() {
  std::lock_guard guard(lock_);
  set_ = false;
}

DWORD Event::Wait(DWORD timeoutMs) {
  Event* self = this;
  return WaitForMultipleEvents(std::span<Event* const>(&self, 1), false, timeoutMs);
}

DWORD WaitForMultipleEvents(std::span<Event* const> events, bool waitAll, DWORD timeoutMs) try {
  if (events.empty() || std::find(events.begin(), events.end(), nullptr) != events.end()) return WAIT_FAILED;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<std::mutex*> mutexes;
  for (Event* event : events) mutexes.push_back(&event->lock_);
  EventLocks locks(std::move(mutexes));
  std::unique_lock lock(locks);
  EventWaiter waiter{{}, waitAll};
  bool registered = false;

  auto consume = [](Event* event) {
    if (!event->manualReset_) event->set_ = false;
  };
  auto unregister = [&] {
    if (!registered) return;
    for (Event* event : events) std::erase(event->waiters_, &waiter);
  };

  for (;;) {
    if (waitAll) {
      if (std::all_of(events.begin(), events.end(), [](Event* e) { return e->set_; })) {
        std::for_each(events.begin(), events.end(), consume);
        unregister();
        return WAIT_OBJECT_0;
      }
    } else {
      for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i]->set_) {
          consume(events[i]);
          unregister();
          for (Event* left : events)
            if (!left->manualReset_ && left->set_) left->WakeOneWaitForAny();
          return WAIT_OBJECT_0 + static_cast<DWORD>(i);
        }
      }
    }
    if (timeoutMs != INFINITE && std::chrono::steady_clock::now() >= deadline) {
      unregister();
      return WAIT_TIMEOUT;
    }
    if (!registered) {
      registered = true;
      // The events registered before one that runs out of memory let the
      // waiter go again: none may keep it once this frame has gone.
      try {
        for (Event* event : events) event->waiters_.push_back(&waiter);
      } catch (const std::bad_alloc&) {
        unregister();
        throw;
      }
    }
    if (timeoutMs == INFINITE) {
      waiter.wake.wait(lock);
    } else {
      waiter.wake.wait_until(lock, deadline);
    }
  }
} catch (const std::bad_alloc&) {
  return WAIT_FAILED;
}

DWORD WaitForEventOrReadable(Event& event, int descriptor) {
  std::unique_lock lock(event.lock_);
  if (event.set_) {
    if (!event.manualReset_) event.set_ = false;
    return WAIT_OBJECT_0;
  }
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) return WAIT_FAILED;
  EventWaiter waiter{{}, false, wake};
  try {
    event.waiters_.push_back(&waiter);
  } catch (const std::bad_alloc&) {
    ::close(wake);
    return WAIT_FAILED;
  }
  DWORD result = WAIT_FAILED;
  for (;;) {
    if (event.set_) {
      if (!event.manualReset_) event.set_ = false;
      result = WAIT_OBJECT_0;
      break;
    }
    lock.unlock();
    pollfd watched[2] = {{.fd = descriptor, .events = POLLIN, .revents = 0},
                         {.fd = wake, .events = POLLIN, .revents = 0}};
    const int ready = ::poll(watched, 2, -1);
    const bool failed = ready < 0 && errno != EINTR;
    lock.lock();
    if (failed || (ready > 0 && watched[0].revents != 0)) {
      result = failed ? WAIT_FAILED : WAIT_OBJECT_0 + 1;
      // A wake-up this wait took for an automatic event goes on to the next.
      if (!event.manualReset_ && event.set_) {
        std::erase(event.waiters_, &waiter);
        event.WakeOneWaitForAny();
      }
      break;
    }
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t drained = ::read(wake, &count, sizeof count);
  }
  std::erase(event.waiters_, &waiter);
  // Unregistered under the event's lock: no Set writes to it any more.
  ::close(wake);
  return result;
}

}  // namespace platform
