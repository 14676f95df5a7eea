/*
 * Forwards the clock's waits to the platform, each one virtual so that a derived clock can replace
 * it.
 */
#include "ZemMuxer/instance/MuxerClock.h"

#include <chrono>
#include <thread>

#include "platform/win/Thread.h"

ULONGLONG MuxerClock::NowMs() { return platform::GetTickCount64(); }

void MuxerClock::Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

DWORD MuxerClock::WaitAny(std::span<platform::Event* const> events, DWORD ms) {
  // There is nothing to wait on, so the time is spent in the virtual Sleep, which a derived
  // clock's override also covers.
  if (events.empty()) {
    Sleep(ms);
    return WAIT_TIMEOUT;
  }
  return platform::WaitForMultipleEvents(events, false, ms);
}

int MuxerClock::WaitFree(CMediaDataQueue& queue, DWORD ms) { return queue.WaitFree(ms); }
