#pragma once
// Holds a clip copy's average rate at or below a limit in Mbit/s over
// windows of 500 ms that run on across file boundaries: once a window has
// carried its budget, the copy sleeps until the window's time is up.
// One copy thread only.

#include <cstdint>
#include <functional>

#include "platform/win/Types.h"

class CopyBandwidthLimiter {
 public:
  using Clock = std::function<DWORD()>;
  using Sleeper = std::function<void(DWORD milliseconds)>;

  static constexpr DWORD kWindowMilliseconds = 500;

  // The bytes one window may carry: limit × 1,000,000 bits a second for half a second.
  static constexpr std::uint64_t BudgetBytes(INT megabitsPerSecond) {
    return static_cast<std::uint64_t>(megabitsPerSecond) * 62500;
  }

  // The chunk a limited copy moves between two reports: a quarter of a
  // window's budget, so a window is filled in a few steps, within 64 KiB to 8 MiB.
  static constexpr std::size_t ChunkBytes(INT megabitsPerSecond) {
    const std::uint64_t quarter = BudgetBytes(megabitsPerSecond) / 4;
    return static_cast<std::size_t>(quarter < (64u << 10) ? (64u << 10) : quarter > (8u << 20) ? (8u << 20) : quarter);
  }

  // The first window starts now.
  CopyBandwidthLimiter(INT megabitsPerSecond, Clock clock, Sleeper sleep);

  // Reports that transferred of the current file's fileSize bytes are done;
  // sleeps when the window has carried its budget too early.
  void OnProgress(std::uint64_t transferred, std::uint64_t fileSize);

 private:
  void StartWindow(std::uint64_t transferred);

  std::uint64_t budget_;
  Clock clock_;
  Sleeper sleep_;
  DWORD windowStart_ = 0;
  std::uint64_t transferredAtWindowStart_ = 0;
  std::uint64_t carried_ = 0;
};
