/*
 * Runs submitted commands on one thread, first in, first out, while each submitter blocks in
 * Submit. A command must not itself call Submit, since it would wait for the thread it occupies.
 */
#include "TeskEncEngine/wmencoder/CWmvCommandInvoker.h"

#include <system_error>

#include "platform/win/Thread.h"

HRESULT CWmvCommandInvoker::Create(std::shared_ptr<CWmvCommandInvoker>& out) {
  std::shared_ptr<CWmvCommandInvoker> invoker(new (std::nothrow) CWmvCommandInvoker);
  if (!invoker) return E_OUTOFMEMORY;
  try {
    // The thread gets a plain pointer: a shared one would keep the invoker alive and its
    // destructor from running.
    invoker->thread_ = std::thread([raw = invoker.get()] { raw->Work(); });
  } catch (const std::system_error&) {
    return E_FAIL;
  }
  out = std::move(invoker);
  return S_OK;
}

CWmvCommandInvoker::~CWmvCommandInvoker() { Shutdown(); }

HRESULT CWmvCommandInvoker::Submit(const std::shared_ptr<CWmvCommandBase>& command) {
  if (!command) return E_POINTER;
  {
    const std::lock_guard guard(lock_);
    if (stopping_) return E_FAIL;
    queue_.push_back(command);
  }
  queueChanged_.notify_one();
  return command->Wait();
}

void CWmvCommandInvoker::Shutdown() {
  {
    const std::lock_guard guard(lock_);
    stopping_ = true;
  }
  queueChanged_.notify_all();
  // Callers that stop at the same time take turns here, so only the first joins.
  const std::lock_guard joining(joinLock_);
  if (thread_.joinable()) thread_.join();
}

void CWmvCommandInvoker::Work() {
  platform::SetCurrentThreadName(L"WmvCommandThread");
  for (;;) {
    std::shared_ptr<CWmvCommandBase> command;
    {
      std::unique_lock guard(lock_);
      queueChanged_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
      // Reached with an empty queue only when stopping, so queued commands run first.
      if (queue_.empty()) return;
      command = std::move(queue_.front());
      queue_.pop_front();
    }
    command->Run(*this);
  }
}
