/*
 * Takes the oldest free picture, or waits in steps of about 1 ms so that closing, the caller's
 * stop check and the time limit are all noticed.
 */
#pragma once
// NvEncPicturePool::TakeFree, a template over the caller's checks.

#include <chrono>

template <typename Stop, typename Warn>
NvEncPicturePool::Take NvEncPicturePool::TakeFree(std::shared_ptr<ENC_PICTURE>* picture, unsigned int limitMs,
                                                  unsigned int warnEveryMs, Stop stop, Warn warn) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point lastWarning = start;
  int warnings = 0;
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    if (!open_) return Take::Closed;
    if (!free_.empty()) {
      *picture = std::move(free_.front());
      free_.pop_front();
      return Take::Taken;
    }
    // The caller's checks run without the lock, so pictures can be returned or queued meanwhile.
    hold.unlock();
    if (stop()) return Take::Stopped;
    const Clock::time_point now = Clock::now();
    if (now - start >= std::chrono::milliseconds(limitMs)) return Take::TimedOut;
    // With a limit of 300000 and warnings every 60000, warn gets 1 to 4; at 300 s the limit check
    // above returns first.
    if (now - lastWarning >= std::chrono::milliseconds(warnEveryMs)) {
      warn(++warnings);
      lastWarning = now;
    }
    hold.lock();
    changed_.wait_for(hold, std::chrono::milliseconds(1));
  }
}
