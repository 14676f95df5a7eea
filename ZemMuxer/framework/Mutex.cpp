/*
 * Wraps a heap-made std::mutex; an empty pointer marks the time before Init, and both Lock and
 * Unlock test for it.
 */
#include "ZemMuxer/framework/Mutex.h"

#include <new>

namespace UMC {

Status Mutex::Init() {
  lock_.reset(new (std::nothrow) std::mutex);
  return lock_ ? UMC_OK : UMC_ERR_INIT;
}

Status Mutex::Lock() {
  if (!lock_) return UMC_ERR_NOT_INITIALIZED;
  lock_->lock();
  return UMC_OK;
}

Status Mutex::Unlock() {
  if (!lock_) return UMC_ERR_NOT_INITIALIZED;
  lock_->unlock();
  return UMC_OK;
}

}  // namespace UMC
