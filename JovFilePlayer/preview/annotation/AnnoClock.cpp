/*
 * Reads the time through a replaceable function.
 */
#include "JovFilePlayer/preview/annotation/AnnoClock.h"

#include <atomic>

#include "platform/win/Thread.h"

namespace {

std::atomic<AnnoClockFunction> replacementClock{nullptr};

}  // namespace

DWORD AnnoTimeNow() {
  // Loaded once, so the pointer tested is the pointer called.
  const AnnoClockFunction now = replacementClock.load();
  return now ? now() : platform::GetTickCount();
}

void SetAnnoClock(AnnoClockFunction replacement) { replacementClock.store(replacement); }
