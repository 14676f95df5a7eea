/*
 * Tracks playback as a FIFO of byte counts: Append adds at the back, Consume works off the front
 * and counts finished records, and the drop methods shorten the back without changing the played
 * count. One lock guards the records. Removing records notifies shortened_, on which WaitForRoom
 * and WaitUntilEmpty sleep.
 */
#include "RovaPlayer/audio/AudioFrameUsageQueue.h"

#include <algorithm>

#include "platform/win/Event.h"

void AudioFrameUsageQueue::Append(INT totalBytes) {
  auto record = std::make_shared<AUDIO_FRAME_USAGE>();
  record->totalBytes = totalBytes;
  CAutoLock hold(&lock_);
  records_.push_back(std::move(record));
}

// With records of 100 and 50 bytes, Consume(120) pops the first, leaves the second with 20 played
// and returns true. Consume(150) pops both and still returns true, as no byte is left over.
bool AudioFrameUsageQueue::Consume(DWORD bytes) {
  const INT playedBefore = played_.load();
  bool more = true;
  {
    CAutoLock hold(&lock_);
    while (bytes > 0) {
      if (records_.empty()) {
        more = false;
        break;
      }
      AUDIO_FRAME_USAGE& front = *records_.front();
      const DWORD remaining = static_cast<DWORD>(std::max(0, front.totalBytes - front.playedBytes));
      if (bytes < remaining) {
        front.playedBytes += static_cast<INT>(bytes);
        break;
      }
      records_.pop_front();
      ++played_;
      bytes -= remaining;
    }
  }
  if (played_.load() != playedBefore) shortened_.Notify();
  return more;
}

INT AudioFrameUsageQueue::DropNewest(INT keep) {
  CAutoLock hold(&lock_);
  const size_t kept = static_cast<size_t>(std::max(0, keep));
  INT dropped = 0;
  while (records_.size() > kept) {
    records_.pop_back();
    ++dropped;
  }
  if (dropped > 0) shortened_.Notify();
  return dropped;
}

DWORD AudioFrameUsageQueue::DropNewestWithin(INT keep, DWORD room, INT* dropped) {
  CAutoLock hold(&lock_);
  const size_t kept = static_cast<size_t>(std::max(0, keep));
  DWORD total = 0;
  *dropped = 0;
  while (records_.size() > kept) {
    const AUDIO_FRAME_USAGE& newest = *records_.back();
    const DWORD remaining = static_cast<DWORD>(std::max(0, newest.totalBytes - newest.playedBytes));
    // Stops at the first record that does not fit instead of trying older ones, so the removed
    // bytes form one unbroken tail. With 80 and then 100 unplayed bytes from the back and room for
    // 150, only the 80 go.
    if (room < remaining) break;
    records_.pop_back();
    ++*dropped;
    total += remaining;
    room -= remaining;
  }
  if (*dropped > 0) shortened_.Notify();
  return total;
}

void AudioFrameUsageQueue::Clear() {
  CAutoLock hold(&lock_);
  records_.clear();
  played_.store(0);
  shortened_.Notify();
}

bool AudioFrameUsageQueue::WaitForRoom(INT capacity, bool wait) {
  for (;;) {
    // The count is taken before the length is tested, so a record that leaves between the test and
    // the wait is not missed.
    const std::uint64_t seen = shortened_.Count();
    if (GetLength() < capacity) return true;
    if (!wait) return false;
    (void)shortened_.WaitPast(seen, INFINITE);  // INFINITE never runs out
  }
}

void AudioFrameUsageQueue::WaitUntilEmpty(const std::function<bool()>& playing) {
  for (;;) {
    const std::uint64_t seen = shortened_.Count();
    if (GetLength() == 0 || !playing()) return;
    (void)shortened_.WaitPast(seen, INFINITE);  // INFINITE never runs out
  }
}

INT AudioFrameUsageQueue::GetStartedFrameCount() noexcept {
  CAutoLock hold(&lock_);
  // Consume pops and counts under this same lock, so a frame just finishing is not counted twice
  // or left out.
  return played_.load() + (records_.empty() ? 0 : 1);
}

INT AudioFrameUsageQueue::GetLength() noexcept {
  CAutoLock hold(&lock_);
  return static_cast<INT>(records_.size());
}

INT AudioFrameUsageQueue::GetOldestUnplayedBytes() noexcept {
  CAutoLock hold(&lock_);
  if (records_.empty()) return 0;
  const AUDIO_FRAME_USAGE& oldest = *records_.front();
  return std::max(0, oldest.totalBytes - oldest.playedBytes);
}
