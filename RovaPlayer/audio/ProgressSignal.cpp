#include "RovaPlayer/audio/ProgressSignal.h"

#include <chrono>

std::uint64_t ProgressSignal::Count() {
  const std::lock_guard hold(lock_);
  return count_;
}

void ProgressSignal::Notify() {
  {
    const std::lock_guard hold(lock_);
    ++count_;
  }
  moved_.notify_all();
}

bool ProgressSignal::WaitPast(std::uint64_t seen, DWORD timeoutMs) {
  std::unique_lock hold(lock_);
  return moved_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return count_ != seen; });
}

void ProgressSignalSlot::Set(ProgressSignal* signal) noexcept {
  const std::lock_guard hold(lock_);
  signal_ = signal;
}

void ProgressSignalSlot::Notify() {
  const std::lock_guard hold(lock_);
  if (signal_) signal_->Notify();
}
