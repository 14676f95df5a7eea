#include "RovaPlayer/audio/ProgressSignal.h"

#include <chrono>
#include <utility>

std::uint64_t ProgressSignal::Count() {
  const std::lock_guard hold(lock_);
  return count_;
}

void ProgressSignal::Notify() {
  {
    const std::lock_guard hold(lock_);
    ++count_;
    for (platform::Event* watcher : watchers_) watcher->Set();
  }
  moved_.notify_all();
}

bool ProgressSignal::WaitPast(std::uint64_t seen, DWORD timeoutMs) {
  std::unique_lock hold(lock_);
  if (beforeNextWait_) {
    const std::function<void()> hook = std::exchange(beforeNextWait_, nullptr);
    hold.unlock();
    hook();
    hold.lock();
  }
  const bool moved = moved_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return count_ != seen; });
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

void ProgressSignalSlot::Set(ProgressSignal* signal) noexcept {
  const std::lock_guard hold(lock_);
  signal_ = signal;
}

void ProgressSignalSlot::Notify() {
  const std::lock_guard hold(lock_);
  if (signal_) signal_->Notify();
}
