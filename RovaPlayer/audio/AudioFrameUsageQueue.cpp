#include "RovaPlayer/audio/AudioFrameUsageQueue.h"

#include <algorithm>

void AudioFrameUsageQueue::Append(INT totalBytes) {
  auto record = std::make_shared<AUDIO_FRAME_USAGE>();
  record->totalBytes = totalBytes;
  CAutoLock hold(&lock_);
  records_.push_back(std::move(record));
}

bool AudioFrameUsageQueue::Consume(DWORD bytes) {
  CAutoLock hold(&lock_);
  while (bytes > 0) {
    if (records_.empty()) return false;
    AUDIO_FRAME_USAGE& front = *records_.front();
    const DWORD remaining = static_cast<DWORD>(std::max(0, front.totalBytes - front.playedBytes));
    if (bytes < remaining) {
      front.playedBytes += static_cast<INT>(bytes);
      return true;
    }
    records_.pop_front();
    ++played_;
    bytes -= remaining;
  }
  return true;
}

INT AudioFrameUsageQueue::DropNewest(INT keep) {
  CAutoLock hold(&lock_);
  const size_t kept = static_cast<size_t>(std::max(0, keep));
  INT dropped = 0;
  while (records_.size() > kept) {
    records_.pop_back();
    ++dropped;
  }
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
    if (room < remaining) break;
    records_.pop_back();
    ++*dropped;
    total += remaining;
    room -= remaining;
  }
  return total;
}

void AudioFrameUsageQueue::Clear() {
  CAutoLock hold(&lock_);
  records_.clear();
  played_.store(0);
}

INT AudioFrameUsageQueue::GetStartedFrameCount() noexcept {
  CAutoLock hold(&lock_);
  return played_.load() + (records_.empty() ? 0 : 1);
}

INT AudioFrameUsageQueue::GetLength() noexcept {
  CAutoLock hold(&lock_);
  return static_cast<INT>(records_.size());
}
