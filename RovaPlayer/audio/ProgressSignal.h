#pragma once
// Tells whoever waits on the sound's or the queue's progress that something
// moved: a waiter takes the count, looks at what it waits for, and then
// waits for the count to pass the one it took, so that a change between
// its look and its wait is not lost. Every waiter wakes at each change.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/win/Event.h"
#include "platform/win/Types.h"

class ProgressSignal {
 public:
  std::uint64_t Count();
  void Notify();
  // Until the count differs from seen (true) or timeoutMs pass (false).
  bool WaitPast(std::uint64_t seen, DWORD timeoutMs);
  // For a thread that waits on events of its own as well: the event is set
  // at each change, until Unwatch returns, which no Set outlasts.
  void Watch(platform::Event* event);
  void Unwatch(platform::Event* event) noexcept;

  // For tests: the hook runs once, on the thread of the next wait, as that
  // wait begins (after the waiter's look, before it sleeps), and the waits
  // that ran out with the count unmoved tell a waiter woken by a change made
  // there from one the change left asleep.
  void BeforeNextWait(std::function<void()> hook);
  std::uint64_t RanOut();

 private:
  std::mutex lock_;
  std::condition_variable moved_;
  std::uint64_t count_ = 0;
  std::vector<platform::Event*> watchers_;
  std::function<void()> beforeNextWait_;
  std::uint64_t ranOut_ = 0;
};

// Where a sound output keeps the signal it was given: null, or one that
// stays alive until it is replaced here.
class ProgressSignalSlot {
 public:
  void Set(ProgressSignal* signal) noexcept;
  void Notify();

 private:
  std::mutex lock_;
  ProgressSignal* signal_ = nullptr;
};
