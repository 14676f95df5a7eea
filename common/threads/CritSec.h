#pragma once
// The lock that guards shared state in every component, and its scoped
// holder. The lock is re-entrant for the thread that holds it: an operation
// may call another operation of the same object under the same lock.

#include <mutex>

class CCritSec {
 public:
  CCritSec() = default;
  CCritSec(const CCritSec&) = delete;
  CCritSec& operator=(const CCritSec&) = delete;
  virtual ~CCritSec() = default;

  // A recursive mutex fails to lock only past its nesting limit or on a
  // broken system; a critical section does not fail, so neither does this.
  void Lock() noexcept { mutex_.lock(); }
  void Unlock() noexcept { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds a CCritSec for its own lifetime; a null lock is ignored.
class CAutoLock {
 public:
  explicit CAutoLock(CCritSec* lock) noexcept : lock_(lock) {
    if (lock_) lock_->Lock();
  }
  CAutoLock(const CAutoLock&) = delete;
  CAutoLock& operator=(const CAutoLock&) = delete;
  virtual ~CAutoLock() {
    if (lock_) lock_->Unlock();
  }

 private:
  CCritSec* lock_;
};
