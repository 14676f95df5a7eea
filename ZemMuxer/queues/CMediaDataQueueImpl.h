#pragma once
// The plain sample queue: a pool of whole samples (created at the first
// put, growing to 200) and three first-in first-out index queues — free,
// taken by the consumer, filled for the consumer — each with its own lock.

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "ZemMuxer/queues/CMediaDataQueue.h"

class CMediaDataQueueImpl : public CMediaDataQueue {
 public:
  static constexpr int kPoolLimit = 200;

  explicit CMediaDataQueueImpl(int initialCount);

  HRESULT Put(UMC::MediaData* sample) override;
  int WaitFree(DWORD ms) override;
  HRESULT LockData(UMC::MediaData** out, DWORD ms) override;
  HRESULT UnlockData(UMC::MediaData* sample) override;
  HRESULT SetSampleTimes(UMC::MediaData* sample, double start, double end) override;
  HRESULT UnlockAndLockNext(UMC::MediaData** out, DWORD ms) override;
  bool HasBuffered() override;
  bool IsDrained() override;
  void Reset() override;
  int GetCounts(int* free, int* filled) override;
  bool IsEnded() override { return ended_; }
  const std::wstring& StatusText() override;
  platform::Event& GetDataEvent() override { return dataEvent_; }
  HRESULT PeekNextTime(double* t) override;
  HRESULT OnCommit(UMC::MediaData*) override { return E_NOTIMPL; }
  HRESULT OnUnlock(UMC::MediaData*) override { return S_OK; }

 protected:
  // Under the free lock: the oldest free index, clearing the free event
  // when none is left; -1 when there is none.
  int TakeFreeIndex();
  // Under the free lock: a new pool sample of that size; -1 when the pool
  // is at limit or memory ran out.
  int AddPoolSample(std::uint64_t size, int limit);
  void QueueFilled(int index);
  // The index of a taken sample, removed from the taken queue; -1 when the
  // sample is not taken.
  int RemoveTaken(const UMC::MediaData* sample);
  void QueueFree(int index);
  void EmptyAllIndexQueues();
  UMC::MediaData& PoolSample(int index) { return *pool_[static_cast<std::size_t>(index)]; }

  const int initialCount_;
  // Slots are filled under the free lock before their index is published,
  // and never move, so the consumer reads them without that lock.
  std::array<std::unique_ptr<UMC::MediaData>, kPoolLimit> pool_;
  std::atomic<int> poolSize_{0};
  std::deque<int> free_;
  std::deque<int> taken_;
  std::deque<int> filled_;
  std::mutex freeLock_;
  std::mutex takenLock_;
  std::mutex filledLock_;
  std::atomic<bool> ended_{false};
  platform::Event freeEvent_{platform::Event::ResetMode::Manual, true};
  platform::Event dataEvent_{platform::Event::ResetMode::Manual, false};
  std::wstring statusText_;
};
