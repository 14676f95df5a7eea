/*
 * Joins pieces into whole video frames and holds them back until enough follows them. A piece with
 * a start time closes the frame being assembled and opens the next; one without is appended.
 * Commit moves the closed frame to filled_, and ready_ lets LockData hand frames out once
 * LookAheadHolds agrees or the stream has ended. filledLock_ guards filled_ and lookAhead_.
 */
#include "ZemMuxer/queues/CSimpleFrameDataQueue.h"

#include <algorithm>

#include "ZemMuxer.h"
#include "ZemMuxer/framework/MuxTrace.h"
#include "ZemMuxer/queues/PoolSample.h"
#include "platform/text/Format.h"
#include "platform/win/Thread.h"

namespace {

constexpr std::uint64_t kPoolBytes = 0xa00000;
constexpr int kSmallestPool = 33;
constexpr std::size_t kEnoughFilled = 9;

}  // namespace

CSimpleFrameDataQueue::CSimpleFrameDataQueue(double frameSeconds)
    : CMediaDataQueueImpl(kPoolLimit), frameSeconds_(frameSeconds) {}

HRESULT CSimpleFrameDataQueue::Put(UMC::MediaData* piece) {
  // The last frame is committed before ended_ is set; the other way round, a consumer finding
  // filled_ empty could take the stream as finished and miss it.
  if (piece == nullptr || piece->BufferStart() == nullptr) {
    // Commit refuses only when nothing is being assembled.
    if (assembling_ >= 0) (void)Commit();
    {
      std::lock_guard hold(filledLock_);
      ended_ = true;
      // Whatever is filled is offered now: no more look-ahead will come.
      if (!filled_.empty()) ready_ = true;
    }
    dataEvent_.Set();
    return S_OK;
  }
  if (firstIFramePending_) {
    if (piece->GetFrameType() != UMC::I_PICTURE) return S_OK;
    const std::uint64_t size = std::max<std::uint64_t>(piece->DataSize(), 1);
    poolLimit_ = static_cast<int>(std::clamp<std::uint64_t>(kPoolBytes / size, kSmallestPool, kPoolLimit));
    firstIFramePending_ = false;
  }
  const double start = piece->GetStartTime();
  // When no buffer is free further down, assembling_ is already -1, so putting the same piece
  // again does not commit twice.
  if (start >= 0 && assembling_ >= 0) {
    if (const HRESULT committed = Commit(); FAILED(committed)) return committed;
  }
  if (assembling_ >= 0) {
    return AppendPiece(PoolSample(assembling_), *piece) ? S_OK : E_OUTOFMEMORY;
  }

  int index = -1;
  {
    std::lock_guard hold(freeLock_);
    index = TakeFreeIndex();
    if (index < 0) index = AddPoolSample(piece->DataSize(), poolLimit_);
    if (index < 0) {
      freeEvent_.Reset();
      return E_OUTOFMEMORY;
    }
  }
  UMC::MediaData& frame = PoolSample(index);
  double pieceStart = 0;
  double pieceEnd = 0;
  piece->GetTimes(pieceStart, pieceEnd);
  if (pieceStart < 0) {
    MuxTrace(L"########## Detect Pts drop. Use [%.4f] instead.\n", substituteTime_);
    pieceStart = substituteTime_;
  }
  // Kept for a next frame without a time: after a start of 2.0 s at 0.04 s a frame it gets 2.04.
  substituteTime_ = pieceStart + frameSeconds_;
  frame.SetTimes(pieceStart, pieceEnd);
  frame.SetFrameType(KnownFrameType(piece->GetFrameType()));
  if (!AppendPiece(frame, *piece)) {
    QueueFree(index);
    return E_OUTOFMEMORY;
  }
  assembling_ = index;
  return S_OK;
}

HRESULT CSimpleFrameDataQueue::Commit() {
  if (assembling_ < 0) return E_INVALIDARG;
  std::lock_guard hold(filledLock_);
  filled_.push_back(assembling_);
  assembling_ = -1;
  // Runs with filledLock_ held, so OnCommit must not lock it.
  const HRESULT committed = OnCommit(&PoolSample(filled_.back()));
  dataEvent_.Set();
  return committed;
}

bool CSimpleFrameDataQueue::LookAheadHolds() {
  if (filled_.size() > kEnoughFilled || lookAhead_ > 0) return true;
  for (std::size_t place = 1; place < filled_.size(); ++place) {
    const std::int32_t type = PoolSample(filled_[place]).GetFrameType();
    if (type == UMC::I_PICTURE || type == UMC::P_PICTURE) lookAhead_ = static_cast<int>(place);
  }
  return lookAhead_ > 0;
}

HRESULT CSimpleFrameDataQueue::OnCommit(UMC::MediaData*) {
  if (LookAheadHolds()) ready_ = true;
  return S_OK;
}

HRESULT CSimpleFrameDataQueue::OnUnlock(UMC::MediaData*) {
  std::lock_guard hold(filledLock_);
  if (lookAhead_ > 0) --lookAhead_;
  // After the end ready_ stays up, since no later commit would raise it for the frames still
  // queued.
  if (!ended_ && !LookAheadHolds()) ready_ = false;
  return S_OK;
}

HRESULT CSimpleFrameDataQueue::LockData(UMC::MediaData** out, DWORD ms) {
  if (out == nullptr) return E_INVALIDARG;
  const ULONGLONG called = platform::GetTickCount64();
  for (;;) {
    if (ready_) {
      int index = -1;
      {
        std::lock_guard hold(filledLock_);
        if (!filled_.empty()) {
          index = filled_.front();
          filled_.pop_front();
        } else if (ended_) {
          return 1;
        } else {
          ready_ = false;
        }
      }
      if (index >= 0) {
        *out = &PoolSample(index);
        std::lock_guard hold(takenLock_);
        taken_.push_back(index);
        return S_OK;
      }
      continue;
    }
    {
      // State is checked and the event reset under the lock that Commit and the end mark change it
      // under, so a signal arriving in between is not lost.
      std::lock_guard hold(filledLock_);
      if (ended_ && filled_.empty()) return 1;
      if (ready_) continue;
      dataEvent_.Reset();
    }
    // A commit may wake this without raising ready_, hence the loop; the wait gives up only when a
    // slice times out after more than ms in all.
    if (dataEvent_.Wait(ms / 10) != WAIT_OBJECT_0 && platform::GetTickCount64() - called > ms) {
      return ZEM_E_NO_SAMPLE;
    }
  }
}

bool CSimpleFrameDataQueue::HasBuffered() {
  std::lock_guard hold(filledLock_);
  return ready_ && !filled_.empty();
}

// Unlike the base queue, stays false after the end mark until the last filled frame is taken.
bool CSimpleFrameDataQueue::IsEnded() {
  std::lock_guard hold(filledLock_);
  return ended_ && filled_.empty();
}

void CSimpleFrameDataQueue::Reset() {
  assembling_ = -1;
  {
    std::lock_guard hold(filledLock_);
    lookAhead_ = 0;
    ready_ = false;
  }
  EmptyAllIndexQueues();
}

const std::wstring& CSimpleFrameDataQueue::StatusText() {
  std::lock_guard hold(filledLock_);
  statusText_.clear();
  // Oldest first, as in IBBP; the frame still being assembled is not shown.
  for (const int index : filled_) {
    const std::int32_t type = PoolSample(index).GetFrameType();
    switch (type) {
      case UMC::I_PICTURE:
        statusText_ += L'I';
        break;
      case UMC::P_PICTURE:
        statusText_ += L'P';
        break;
      case UMC::B_PICTURE:
        statusText_ += L'B';
        break;
      default:
        statusText_ += platform::FormatWide(L"[%d]", type);
    }
  }
  return statusText_;
}
