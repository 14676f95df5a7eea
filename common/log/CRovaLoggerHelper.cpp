#include "common/log/CRovaLoggerHelper.h"

// Built into each library that compiles the adapter in; hidden visibility
// keeps the libraries' locks apart.
CCritSec& RovaLoggerHelperLock() noexcept {
  static CCritSec lock;
  return lock;
}
