#pragma once
// Tells whoever waits on the sound's or the queue's progress that something
// moved: a waiter takes the count, looks at what it waits for, and then
// waits for the count to pass the one it took, so that a change between
// its look and its wait is not lost. Each change names its topics, and
// wakes only the waiters for one of them.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <vector>

#include "platform/win/Event.h"
#include "platform/win/Types.h"

class ProgressSignal {
 public:
  // A set of bits, each a topic its user names.
  using Topics = std::uint32_t;
  static constexpr Topics kAnyTopic = ~Topics{0};
  // The sound outputs' topic: the sound played on or began to play.
  static constexpr Topics kSoundTopic = 1;

  std::uint64_t Count();
  void Notify(Topics topics = kAnyTopic);
  // Until a change of one of the topics comes after the count seen (true)
  // or timeoutMs pass (false).
  bool WaitPast(std::uint64_t seen, DWORD timeoutMs, Topics topics = kAnyTopic);
  // For a thread that waits on events of its own as well: the event is set
  // at each change, until Unwatch returns, which no Set outlasts.
  void Watch(platform::Event* event);
  void Unwatch(platform::Event* event) noexcept;

  // For tests: the hook runs once, on the thread of the next wait, as that
  // wait begins (after the waiter's look, before it sleeps), and the waits
  // that ran out with the count unmoved tell a waiter woken by a change made
  // there from one the change left asleep. Asleep: the waits begun and not
  // yet over.
  void BeforeNextWait(std::function<void()> hook);
  std::uint64_t RanOut();
  std::size_t Asleep();

 private:
  // The waiters for the same topics: it lives as long as the signal, so
  // that a change may wake it once the lock is let go.
  struct Sleepers {
    explicit Sleepers(Topics waitedFor) : topics(waitedFor) {}
    const Topics topics;
    std::condition_variable woken;
    std::size_t count = 0;
  };
  static constexpr std::size_t kTopicBits = 32;

  Sleepers& SleepersFor(Topics topics);

  bool MovedPast(std::uint64_t seen, Topics topics) const;

  std::mutex lock_;
  std::uint64_t count_ = 0;
  // The count at the last change of each topic.
  std::array<std::uint64_t, kTopicBits> changedAt_{};
  std::list<Sleepers> sleepers_;
  std::vector<platform::Event*> watchers_;
  std::function<void()> beforeNextWait_;
  std::uint64_t ranOut_ = 0;
};

// Where a sound output keeps the signal it was given: null, or one that
// stays alive until it is replaced here. It tells of the sound's topic.
class ProgressSignalSlot {
 public:
  void Set(ProgressSignal* signal) noexcept;
  void Notify();

 private:
  std::mutex lock_;
  ProgressSignal* signal_ = nullptr;
};
