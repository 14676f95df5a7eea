#pragma once
// One call of the Windows Media encoder, packed to run on the command
// thread: Execute does the work there, the submitter waits for it and reads
// the result. A command that never ran (the thread had stopped) keeps
// E_FAIL.
// Threads: Execute runs on the command thread; Wait and Result on the
// submitter's, after the command was handed over.

#include <condition_variable>
#include <mutex>

#include "platform/com/Result.h"

class CWmvCommandInvoker;

class CWmvCommandBase {
 public:
  CWmvCommandBase() = default;
  CWmvCommandBase(const CWmvCommandBase&) = delete;
  CWmvCommandBase& operator=(const CWmvCommandBase&) = delete;
  virtual ~CWmvCommandBase() = default;

  // On the command thread: Execute, keep its result, wake the submitter.
  void Run(CWmvCommandInvoker& invoker);
  // Wakes the submitter of a command that will not run; its result stays E_FAIL.
  void Abandon();
  // Waits until the command ran or was abandoned; returns its result.
  [[nodiscard]] HRESULT Wait();

 protected:
  [[nodiscard]] virtual HRESULT Execute(CWmvCommandInvoker& invoker) = 0;

 private:
  void Finish(HRESULT result);

  std::mutex lock_;
  std::condition_variable doneChanged_;
  bool done_ = false;
  HRESULT result_ = E_FAIL;
};
