/*
 * Passes one HRESULT between threads: Finish sets result and flag under the lock, so a Wait that
 * starts late still returns at once.
 */
#include "TeskEncEngine/wmencoder/CWmvCommandBase.h"

void CWmvCommandBase::Run(CWmvCommandInvoker& invoker) { Finish(Execute(invoker)); }

void CWmvCommandBase::Abandon() { Finish(E_FAIL); }

void CWmvCommandBase::Finish(HRESULT result) {
  const std::lock_guard guard(lock_);
  result_ = result;
  done_ = true;
  doneChanged_.notify_all();
}

HRESULT CWmvCommandBase::Wait() {
  std::unique_lock guard(lock_);
  doneChanged_.wait(guard, [this] { return done_; });
  return result_;
}
