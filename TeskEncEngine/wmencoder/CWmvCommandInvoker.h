#pragma once
// The command thread of the Windows Media encoder: every call into the
// Windows Media writer is a command, queued and run here one at a time in
// the order submitted, while its submitter waits for the result. The
// thread is named "WmvCommandThread".
// Stopping (Shutdown, or the last holder letting go) runs every command
// already queued and refuses later ones with E_FAIL at once, so no
// submitter is left waiting.
// Threads: Submit from any thread; Shutdown from any thread but the
// command thread.

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "TeskEncEngine/wmencoder/CWmvCommandBase.h"

class CWmvCommandInvoker {
 public:
  // E_FAIL when the thread cannot be started: commands would wait for ever.
  [[nodiscard]] static HRESULT Create(std::shared_ptr<CWmvCommandInvoker>& out);
  CWmvCommandInvoker(const CWmvCommandInvoker&) = delete;
  CWmvCommandInvoker& operator=(const CWmvCommandInvoker&) = delete;
  ~CWmvCommandInvoker();

  // Queues the command, waits until it ran and returns its result; E_FAIL
  // at once, the command not run, after the thread was told to stop.
  [[nodiscard]] HRESULT Submit(const std::shared_ptr<CWmvCommandBase>& command);
  // Runs what is queued, then ends the thread. Later calls do nothing.
  void Shutdown();

 private:
  CWmvCommandInvoker() = default;
  void Work();

  std::mutex lock_;
  std::condition_variable queueChanged_;
  std::deque<std::shared_ptr<CWmvCommandBase>> queue_;
  bool stopping_ = false;
  std::mutex joinLock_;
  std::thread thread_;
};
