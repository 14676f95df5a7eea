/*
 * A change raises one count under the lock and stamps it on each topic bit it names; a wait ends
 * once one of its topics has a stamp above the count its caller took earlier. Waiters for the same
 * topic set share one condition variable, and watcher events are set at every change, whatever its
 * topics.
 */
#include "RovaPlayer/audio/ProgressSignal.h"

#include <chrono>
#include <utility>

std::uint64_t ProgressSignal::Count() {
  const std::lock_guard hold(lock_);
  return count_;
}

void ProgressSignal::Notify(Topics topics) {
  std::vector<std::condition_variable*> woken;
  {
    const std::lock_guard hold(lock_);
    ++count_;
    for (std::size_t bit = 0; bit < kTopicBits; ++bit)
      if (topics & (Topics{1} << bit)) changedAt_[bit] = count_;
    for (platform::Event* watcher : watchers_) watcher->Set();
    for (Sleepers& sleepers : sleepers_)
      if (sleepers.count > 0 && (sleepers.topics & topics)) woken.push_back(&sleepers.woken);
  }
  // Once the lock is let go: a waiter woken while it is held would only
  // wait again for it.
  for (std::condition_variable* sleepers : woken) sleepers->notify_all();
}

ProgressSignal::Sleepers& ProgressSignal::SleepersFor(Topics topics) {
  // Only the exact set matches: waits for 1 and for 3 sleep apart, though a change of topic 1
  // wakes both. A list never moves its elements, so the pointers Notify uses after unlocking stay
  // good as groups are added.
  for (Sleepers& sleepers : sleepers_)
    if (sleepers.topics == topics) return sleepers;
  return sleepers_.emplace_back(topics);
}

bool ProgressSignal::MovedPast(std::uint64_t seen, Topics topics) const {
  // With seen 5, a change of topic 1 makes the count 6: a wait for topic 1 ends, one for topic 2
  // sleeps on.
  for (std::size_t bit = 0; bit < kTopicBits; ++bit)
    if ((topics & (Topics{1} << bit)) && changedAt_[bit] > seen) return true;
  return false;
}

bool ProgressSignal::WaitPast(std::uint64_t seen, DWORD timeoutMs, Topics topics) {
  std::unique_lock hold(lock_);
  if (beforeNextWait_) {
    // Taken out first so that it runs once, and run unlocked because it may call Notify, which
    // takes this lock.
    const std::function<void()> hook = std::exchange(beforeNextWait_, nullptr);
    hold.unlock();
    hook();
    hold.lock();
  }
  Sleepers& sleepers = SleepersFor(topics);
  ++sleepers.count;
  const bool moved =
      sleepers.woken.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return MovedPast(seen, topics); });
  --sleepers.count;
  if (!moved) ++ranOut_;
  return moved;
}

void ProgressSignal::Watch(platform::Event* event) {
  const std::lock_guard hold(lock_);
  watchers_.push_back(event);
}

void ProgressSignal::Unwatch(platform::Event* event) noexcept {
  const std::lock_guard hold(lock_);
  std::erase(watchers_, event);
}

void ProgressSignal::BeforeNextWait(std::function<void()> hook) {
  const std::lock_guard hold(lock_);
  beforeNextWait_ = std::move(hook);
}

std::uint64_t ProgressSignal::RanOut() {
  const std::lock_guard hold(lock_);
  return ranOut_;
}

std::size_t ProgressSignal::Asleep() {
  const std::lock_guard hold(lock_);
  std::size_t asleep = 0;
  for (const Sleepers& sleepers : sleepers_) asleep += sleepers.count;
  return asleep;
}

void ProgressSignalSlot::Set(ProgressSignal* signal) noexcept {
  const std::lock_guard hold(lock_);
  signal_ = signal;
}

void ProgressSignalSlot::Notify() {
  // Held through the call, so that once Set returns no Notify still uses the replaced signal.
  const std::lock_guard hold(lock_);
  if (signal_) signal_->Notify(ProgressSignal::kSoundTopic);
}
