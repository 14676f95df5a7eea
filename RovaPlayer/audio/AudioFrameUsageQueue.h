#pragma once
// The players that learn their progress in bytes (the looping buffer and the
// silent clock) keep one record per pushed frame in a FIFO queue and count a
// frame as played once its bytes have all been played.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

#include "RovaPlayer/audio/ProgressSignal.h"
#include "common/threads/CritSec.h"
#include "platform/win/Types.h"

class AudioFrameUsageQueue {
 public:
  struct AUDIO_FRAME_USAGE {
    INT playedBytes = 0;
    INT totalBytes = 0;
  };

  void Append(INT totalBytes);
  // Accounts bytes as played from the oldest frame on. False when the queue
  // ran empty with bytes left over.
  [[nodiscard]] bool Consume(DWORD bytes);
  // Removes the newest records until at most keep remain (keep below 0
  // counts as 0); answers how many were removed.
  INT DropNewest(INT keep);
  // Removes the newest records while more than keep remain and the next one's
  // unplayed bytes fit in room; answers the bytes removed, the count in dropped.
  DWORD DropNewestWithin(INT keep, DWORD room, INT* dropped);
  // Empties the queue and sets the played frame count to 0.
  void Clear();
  // True once fewer than capacity records are queued; with wait false at
  // once, else after waiting for records to be played, dropped or cleared.
  bool WaitForRoom(INT capacity, bool wait);
  // Until the queue is empty, or playing() no longer holds, which is asked
  // again each time records leave the queue.
  void WaitUntilEmpty(const std::function<bool()>& playing);

  INT GetLength() noexcept;
  // The bytes of the oldest frame not yet played; 0 when none is queued.
  INT GetOldestUnplayedBytes() noexcept;
  INT GetPlayedFrameCount() const noexcept { return played_.load(); }
  // The oldest frame not played plays whenever one is queued.
  INT GetStartedFrameCount() noexcept;

 private:
  CCritSec lock_;
  std::deque<std::shared_ptr<AUDIO_FRAME_USAGE>> records_;
  std::atomic<INT> played_{0};
  // Told whenever records leave the queue.
  ProgressSignal shortened_;
};
