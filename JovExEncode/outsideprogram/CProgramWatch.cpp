#include "JovExEncode/outsideprogram/CProgramWatch.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/ui/MessageBridge.h"

namespace {

constexpr DWORD kPollMs = 20;
constexpr auto kGrace = std::chrono::milliseconds(2000);

// Waits up to the time for the child; true once it was reaped.
[[nodiscard]] bool Reap(pid_t child, std::chrono::milliseconds time, int& status) {
  const auto end = std::chrono::steady_clock::now() + time;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

// The group keeps its number while any member lives, so the signals reach
// only the program's own processes.
void EndGroup(pid_t child, int& status) {
  ::kill(-child, SIGTERM);
  if (Reap(child, kGrace, status)) {
    ::kill(-child, SIGKILL);
    return;
  }
  ::kill(-child, SIGKILL);
  (void)Reap(child, std::chrono::hours(1), status);
}

ProgramOutcome OutcomeOf(int status) {
  if (WIFEXITED(status)) return {ProgramOutcome::Kind::Exited, WEXITSTATUS(status)};
  if (WIFSIGNALED(status)) return {ProgramOutcome::Kind::Signalled, WTERMSIG(status)};
  return {ProgramOutcome::Kind::WaitFailed, 0};
}

}  // namespace

// thread_ is the last member declared, so the event, lock and outcome exist before Watch starts
// using them.
CProgramWatch::CProgramWatch(pid_t child, std::chrono::milliseconds limit, HWND window, UINT message)
    : window_(window), message_(message), thread_([this, child, limit] { Watch(child, limit); }) {}

CProgramWatch::~CProgramWatch() {
  // Set before joining, or the join could last until the child's time limit.
  stop_.Set();
  if (thread_.joinable()) thread_.join();
}

std::optional<ProgramOutcome> CProgramWatch::Outcome() const {
  std::lock_guard<std::mutex> held(lock_);
  return outcome_;
}

ProgramOutcome CProgramWatch::Wait() {
  if (thread_.joinable()) thread_.join();
  // Once the thread is joined the outcome is set, because every way out of Watch's loop leads to
  // the store.
  return *Outcome();
}

void CProgramWatch::Watch(pid_t child, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  ProgramOutcome outcome;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      outcome = OutcomeOf(status);
      break;
    }
    // outcome keeps its default kind, WaitFailed.
    if (done < 0 && errno != EINTR) break;
    // This wait is also the pause between polls, so a stop request is noticed at once instead of
    // after 20 ms.
    if (stop_.Wait(kPollMs) == WAIT_OBJECT_0) {
      EndGroup(child, status);
      outcome = {ProgramOutcome::Kind::Ended, 0};
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      EndGroup(child, status);
      outcome = {ProgramOutcome::Kind::TimedOut, 0};
      break;
    }
  }
  {
    std::lock_guard<std::mutex> held(lock_);
    outcome_ = outcome;
  }
  // Posted after the store, so a window handling the message finds the outcome there.
  if (window_) platform::ui::PostMessage(window_, message_, 0, 0);
}
