#pragma once
// The frame-joining video queue: pieces of one frame (a timed piece and
// the untimed ones after it) become one sample, nothing is queued before
// the first I frame, and frames are offered only once an I or P frame
// follows the oldest (or ten are waiting), so the writer sees the frames a
// B frame refers to. At the end of the stream every filled frame is offered.

#include "ZemMuxer/queues/CMediaDataQueueImpl.h"

class CSimpleFrameDataQueue : public CMediaDataQueueImpl {
 public:
  // frameSeconds: one frame's duration, the step of the substitute time a
  // frame without a time gets.
  explicit CSimpleFrameDataQueue(double frameSeconds);

  HRESULT Put(UMC::MediaData* piece) override;
  HRESULT LockData(UMC::MediaData** out, DWORD ms) override;
  HRESULT UnlockAndLockNext(UMC::MediaData**, DWORD) override { return E_NOTIMPL; }
  bool HasBuffered() override;
  bool IsDrained() override { return !HasBuffered(); }
  bool IsEnded() override;
  void Reset() override;
  const std::wstring& StatusText() override;
  HRESULT OnCommit(UMC::MediaData* sample) override;
  HRESULT OnUnlock(UMC::MediaData* sample) override;

 private:
  [[nodiscard]] HRESULT Commit();
  // Under the filled lock.
  [[nodiscard]] bool LookAheadHolds();

  const double frameSeconds_;
  int poolLimit_ = kPoolLimit;
  int assembling_ = -1;
  bool firstIFramePending_ = true;
  std::atomic<bool> ready_{false};
  int lookAhead_ = 0;
  // The time the next frame without one takes: one frame after the last.
  double substituteTime_ = 0;
};
