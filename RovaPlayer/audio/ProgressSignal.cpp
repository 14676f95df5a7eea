#include "RovaPlayer/audio/ProgressSignal.h"

#include <chrono>
#include <utility>

std::uint64_t ProgressSignal::Count() {
  const std::lock_guard hold(lock_);
  return count_;
}

void ProgressSignal::Notify(Topics topics) {
  const std::lock_guard hold(lock_);
  ++count_;
  for (std::size_t bit = 0; bit < kTopicBits; ++bit)
    if (topics & (Topics{1} << bit)) changedAt_[bit] = count_;
  for (platform::Event* watcher : watchers_) watcher->Set();
  // Under the lock: a waiter whose wait ran out meanwhile is gone with its
  // condition once the lock is let go.
  for (Waiter* waiter : waiters_)
    if (waiter->topics & topics) waiter->woken.notify_one();
}

bool ProgressSignal::MovedPast(std::uint64_t seen, Topics topics) const {
  for (std::size_t bit = 0; bit < kTopicBits; ++bit)
    if ((topics & (Topics{1} << bit)) && changedAt_[bit] > seen) return true;
  return false;
}

bool ProgressSignal::WaitPast(std::uint64_t seen, DWORD timeoutMs, Topics topics) {
  std::unique_lock hold(lock_);
  if (beforeNextWait_) {
    const std::function<void()> hook = std::exchange(beforeNextWait_, nullptr);
    hold.unlock();
    hook();
    hold.lock();
  }
  Waiter waiter{topics, {}};
  waiters_.push_back(&waiter);
  const bool moved =
      waiter.woken.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return MovedPast(seen, topics); });
  std::erase(waiters_, &waiter);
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
  return waiters_.size();
}

void ProgressSignalSlot::Set(ProgressSignal* signal) noexcept {
  const std::lock_guard hold(lock_);
  signal_ = signal;
}

void ProgressSignalSlot::Notify() {
  const std::lock_guard hold(lock_);
  if (signal_) signal_->Notify(ProgressSignal::kSoundTopic);
}
