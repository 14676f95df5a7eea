#pragma once
// The time the muxer instance waits and polls by: the system's, or a test's
// that runs the long waits (a full queue, a writer that makes no progress)
// at once.

#include <span>

#include "ZemMuxer/queues/CMediaDataQueue.h"
#include "platform/win/Event.h"
#include "platform/win/Types.h"

class MuxerClock {
 public:
  virtual ~MuxerClock() = default;
  virtual ULONGLONG NowMs();
  virtual void Sleep(DWORD ms);
  // WAIT_OBJECT_0 + index of a set event, or WAIT_TIMEOUT.
  virtual DWORD WaitAny(std::span<platform::Event* const> events, DWORD ms);
  // The queue's WaitFree: 1 when it timed out.
  virtual int WaitFree(CMediaDataQueue& queue, DWORD ms);
};
