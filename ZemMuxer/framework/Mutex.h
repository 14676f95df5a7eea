#pragma once
// The framework's lock: made by Init, so that a lock that cannot be made is
// a status, not an exception. Lock and Unlock answer UMC_ERR_NOT_INITIALIZED
// before Init.

#include <memory>
#include <mutex>

#include "common/media/UmcStatus.h"

namespace UMC {

class Mutex {
 public:
  // A second Init replaces the lock; nobody may hold it then.
  Status Init();
  Status Lock();
  Status Unlock();

 private:
  std::unique_ptr<std::mutex> lock_;
};

// Holds a lock for its scope.
class ScopedMutexLock {
 public:
  explicit ScopedMutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ScopedMutexLock(const ScopedMutexLock&) = delete;
  ScopedMutexLock& operator=(const ScopedMutexLock&) = delete;
  ~ScopedMutexLock() { mutex_.Unlock(); }

 private:
  Mutex& mutex_;
};

}  // namespace UMC
