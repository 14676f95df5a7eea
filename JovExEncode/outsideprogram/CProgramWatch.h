#pragma once
// Waits for an outside program off the UI thread, for at most a time
// limit: the wait runs on a thread of its own and, when it is over, posts
// one message to a window, which then reads the outcome. A program still
// running at the limit, or when the watch ends first, is ended with its
// whole process group (SIGTERM, then SIGKILL after a grace time).
//
// Threads: made, read and destroyed on one thread; the wait is its own.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/ui/Handle.h"
#include "platform/win/Event.h"

struct ProgramOutcome {
  enum class Kind { Exited, Signalled, TimedOut, Ended, WaitFailed };
  Kind kind = Kind::WaitFailed;
  // The exit code, or the signal that ended it.
  int value = 0;
};

class CProgramWatch {
 public:
  CProgramWatch(pid_t child, std::chrono::milliseconds limit, HWND window, UINT message);
  ~CProgramWatch();
  CProgramWatch(const CProgramWatch&) = delete;
  CProgramWatch& operator=(const CProgramWatch&) = delete;

  // None until the wait is over.
  std::optional<ProgramOutcome> Outcome() const;
  // Waits until the wait is over (for callers that have no window).
  ProgramOutcome Wait();

 private:
  void Watch(pid_t child, std::chrono::milliseconds limit);

  const HWND window_;
  const UINT message_;
  platform::Event stop_{platform::Event::ResetMode::Manual};
  mutable std::mutex lock_;
  std::optional<ProgramOutcome> outcome_;
  std::thread thread_;
};
