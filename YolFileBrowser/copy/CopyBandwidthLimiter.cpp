#include "YolFileBrowser/copy/CopyBandwidthLimiter.h"

CopyBandwidthLimiter::CopyBandwidthLimiter(INT megabitsPerSecond, Clock clock, Sleeper sleep)
    : budget_(BudgetBytes(megabitsPerSecond)), clock_(std::move(clock)), sleep_(std::move(sleep)) {
  windowStart_ = clock_();
}

void CopyBandwidthLimiter::OnProgress(std::uint64_t transferred, std::uint64_t fileSize) {
  // A file that shrank under the copy must not make the count go negative.
  const std::uint64_t sinceWindowStart =
      transferred > transferredAtWindowStart_ ? transferred - transferredAtWindowStart_ : 0;
  const std::uint64_t carriedInWindow = sinceWindowStart + carried_;
  DWORD elapsed = clock_() - windowStart_;
  if (elapsed < kWindowMilliseconds && carriedInWindow >= budget_) {
    const std::uint64_t due = carriedInWindow * kWindowMilliseconds / budget_;
    if (due > elapsed) sleep_(static_cast<DWORD>(due - elapsed));
    elapsed = clock_() - windowStart_;
  }
  const bool windowStarted = elapsed >= kWindowMilliseconds;
  if (windowStarted) StartWindow(transferred);
  if (transferred >= fileSize) {
    // The next file goes on in the same window; a window that started just
    // now has carried nothing yet.
    carried_ = windowStarted ? 0 : carriedInWindow;
    transferredAtWindowStart_ = 0;
  }
}

void CopyBandwidthLimiter::StartWindow(std::uint64_t transferred) {
  windowStart_ = clock_();
  transferredAtWindowStart_ = transferred;
  carried_ = 0;
}
