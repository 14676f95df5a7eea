/*
 * Moves pool indices, not samples, between three queues. Put takes a free index, copies the sample
 * into that slot and files it as filled; LockData moves the oldest filled one to taken; UnlockData
 * empties it and files it as free again. freeEvent_ wakes a waiting producer and dataEvent_ a
 * waiting consumer. A null sample sets ended_, and what is already filled can still be taken
 * before LockData answers 1.
 */
#include "ZemMuxer/queues/CMediaDataQueueImpl.h"

#include <algorithm>

#include "ZemMuxer/queues/PoolSample.h"
#include "platform/text/Format.h"

CMediaDataQueueImpl::CMediaDataQueueImpl(int initialCount) : initialCount_(std::clamp(initialCount, 1, kPoolLimit)) {}

int CMediaDataQueueImpl::TakeFreeIndex() {
  if (free_.empty()) return -1;
  const int index = free_.front();
  free_.pop_front();
  if (free_.empty()) freeEvent_.Reset();
  return index;
}

int CMediaDataQueueImpl::AddPoolSample(std::uint64_t size, int limit) {
  const int index = poolSize_.load();
  if (index >= limit) return -1;
  auto sample = MakePoolSample(size);
  if (!sample) return -1;
  pool_[static_cast<std::size_t>(index)] = std::move(sample);
  poolSize_.store(index + 1);
  return index;
}

HRESULT CMediaDataQueueImpl::Put(UMC::MediaData* sample) {
  if (sample == nullptr || sample->BufferStart() == nullptr) {
    ended_ = true;
    dataEvent_.Set();
    return S_OK;
  }
  int index = -1;
  {
    std::lock_guard hold(freeLock_);
    // The pool is made here because the first sample's buffer size serves as the size of the
    // initial slots. Running out of memory part way is accepted: the slots made so far are used.
    if (poolSize_.load() == 0) {
      for (int made = 0; made < initialCount_; ++made) {
        const int added = AddPoolSample(sample->BufferSize(), kPoolLimit);
        if (added < 0) break;
        free_.push_back(added);
      }
      if (!free_.empty()) freeEvent_.Set();
    }
    if (free_.empty()) {
      const int added = AddPoolSample(sample->BufferSize(), kPoolLimit);
      if (added >= 0) free_.push_back(added);
    }
    index = TakeFreeIndex();
  }
  if (index < 0) return E_OUTOFMEMORY;

  UMC::MediaData& target = PoolSample(index);
  if (!AppendPiece(target, *sample)) {
    QueueFree(index);
    return E_OUTOFMEMORY;
  }
  double start = 0;
  double end = 0;
  sample->GetTimes(start, end);
  target.SetTimes(start, end);
  target.SetFrameType(KnownFrameType(sample->GetFrameType()));
  QueueFilled(index);
  return S_OK;
}

void CMediaDataQueueImpl::QueueFilled(int index) {
  std::lock_guard hold(filledLock_);
  filled_.push_back(index);
  // Runs with filledLock_ held, so an override must not take that lock again.
  OnCommit(&PoolSample(index));  // this class answers E_NOTIMPL, which is no failure
  dataEvent_.Set();
}

// Reserves nothing. The event is cleared when the last free index goes, even while the pool may
// still grow, so 1 does not prove that a Put would fail.
int CMediaDataQueueImpl::WaitFree(DWORD ms) { return freeEvent_.Wait(ms) == WAIT_OBJECT_0 ? 0 : 1; }

HRESULT CMediaDataQueueImpl::LockData(UMC::MediaData** out, DWORD ms) {
  if (out == nullptr) return E_INVALIDARG;
  int index = -1;
  {
    std::unique_lock hold(filledLock_);
    if (filled_.empty()) {
      if (ended_) return 1;
      // Cleared under the lock a put sets it under, so no arrival is missed.
      dataEvent_.Reset();
      hold.unlock();
      // The wait is cut into ten parts: 1000 ms becomes ten waits of 100 ms, and below 10 ms each
      // part is a mere poll.
      for (int slice = 0; slice < 10; ++slice) {
        if (dataEvent_.Wait(ms / 10) == WAIT_OBJECT_0) break;
      }
      hold.lock();
      // The queue is looked at again because the end mark sets the event too, without bringing a
      // sample.
      if (filled_.empty()) return ended_ ? 1 : E_OUTOFMEMORY;
    }
    index = filled_.front();
    filled_.pop_front();
  }
  *out = &PoolSample(index);
  std::lock_guard hold(takenLock_);
  taken_.push_back(index);
  return S_OK;
}

int CMediaDataQueueImpl::RemoveTaken(const UMC::MediaData* sample) {
  std::lock_guard hold(takenLock_);
  const auto found = std::find_if(taken_.begin(), taken_.end(),
                                  [&](int index) { return pool_[static_cast<std::size_t>(index)].get() == sample; });
  if (found == taken_.end()) return -1;
  const int index = *found;
  taken_.erase(found);
  return index;
}

void CMediaDataQueueImpl::QueueFree(int index) {
  // Emptied before the index is published: once it is in free_, the producer may already be
  // filling the slot.
  PoolSample(index).Reset();
  std::lock_guard hold(freeLock_);
  free_.push_back(index);
  freeEvent_.Set();
}

HRESULT CMediaDataQueueImpl::UnlockData(UMC::MediaData* sample) {
  if (sample == nullptr) return E_INVALIDARG;
  const int index = RemoveTaken(sample);
  if (index < 0) return E_FAIL;
  // Called while the sample still holds its data and after takenLock_ is released, so an override
  // may take the queue locks.
  OnUnlock(sample);
  QueueFree(index);
  return S_OK;
}

HRESULT CMediaDataQueueImpl::SetSampleTimes(UMC::MediaData* sample, double start, double end) {
  if (sample == nullptr) return E_POINTER;
  sample->SetTimes(start, end);
  return S_OK;
}

HRESULT CMediaDataQueueImpl::UnlockAndLockNext(UMC::MediaData** out, DWORD ms) {
  int index = -1;
  {
    // Frees the oldest taken sample, whichever the caller used last: with 4 and 7 taken, 4 goes
    // back. With none taken this is a plain LockData.
    std::lock_guard hold(takenLock_);
    if (!taken_.empty()) {
      index = taken_.front();
      taken_.pop_front();
    }
  }
  if (index >= 0) {
    OnUnlock(&PoolSample(index));
    QueueFree(index);
  }
  return LockData(out, ms);
}

bool CMediaDataQueueImpl::HasBuffered() {
  std::lock_guard hold(filledLock_);
  return !filled_.empty();
}

bool CMediaDataQueueImpl::IsDrained() {
  // Filled before taken, as in PeekNextTime; the opposite order in one of the two could deadlock.
  std::lock_guard filled(filledLock_);
  std::lock_guard taken(takenLock_);
  return filled_.empty() && taken_.empty();
}

void CMediaDataQueueImpl::EmptyAllIndexQueues() {
  {
    std::lock_guard hold(filledLock_);
    filled_.clear();
  }
  {
    std::lock_guard hold(takenLock_);
    taken_.clear();
  }
  std::lock_guard hold(freeLock_);
  free_.clear();
  // Every slot becomes free, also one the consumer still holds; a later UnlockData of that sample
  // answers E_FAIL. ended_ is left as it was.
  for (int index = 0; index < poolSize_.load(); ++index) {
    PoolSample(index).Reset();
    free_.push_back(index);
  }
  freeEvent_.Set();
}

void CMediaDataQueueImpl::Reset() { EmptyAllIndexQueues(); }

int CMediaDataQueueImpl::GetCounts(int* free, int* filled) {
  if (free != nullptr) {
    std::lock_guard hold(freeLock_);
    *free = static_cast<int>(free_.size());
  }
  if (filled != nullptr) {
    std::lock_guard hold(filledLock_);
    *filled = static_cast<int>(filled_.size());
  }
  return 1;
}

const std::wstring& CMediaDataQueueImpl::StatusText() {
  int free = 0;
  int filled = 0;
  GetCounts(&free, &filled);
  statusText_ = platform::FormatWide(L"Free %d Buffered %d", free, filled);
  return statusText_;
}

HRESULT CMediaDataQueueImpl::PeekNextTime(double* t) {
  if (t == nullptr) return E_POINTER;
  std::lock_guard filled(filledLock_);
  std::lock_guard taken(takenLock_);
  if (taken_.size() + filled_.size() <= 1) return E_FAIL;
  int index = -1;
  // Taken samples are older than filled ones, so the two queues are read as one row and its second
  // entry is wanted. Taken 4 with filled 7, 2 gives 7; nothing taken with filled 7, 2 gives 2.
  if (taken_.empty()) {
    index = filled_[1];
  } else if (taken_.size() == 1) {
    index = filled_.front();
  } else {
    index = taken_[1];
  }
  double start = 0;
  double end = 0;
  if (PoolSample(index).GetTimes(start, end) != UMC::UMC_OK) return E_FAIL;
  if (*t != 0.0) *t = start;
  return S_OK;
}
