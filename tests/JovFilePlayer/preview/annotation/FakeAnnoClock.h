#pragma once
// A clock for the strokes' fading that moves only when a test says so.

#include <atomic>

#include "JovFilePlayer/preview/annotation/AnnoClock.h"

class FakeAnnoClock {
 public:
  explicit FakeAnnoClock(DWORD start = 5000) {
    now_ = start;
    SetAnnoClock([] { return now_.load(); });
  }
  FakeAnnoClock(const FakeAnnoClock&) = delete;
  FakeAnnoClock& operator=(const FakeAnnoClock&) = delete;
  ~FakeAnnoClock() { SetAnnoClock(nullptr); }

  void Advance(DWORD ms) { now_ += ms; }

 private:
  static inline std::atomic<DWORD> now_{0};
};
