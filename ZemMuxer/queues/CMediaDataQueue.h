#pragma once
// A bounded queue of samples from one producer (the put caller) to one
// consumer (the writer thread). Samples are copied into pooled buffers;
// a full pool answers E_OUTOFMEMORY and the producer waits in WaitFree.

#include <string>

#include "common/media/MediaData.h"
#include "platform/com/Result.h"
#include "platform/win/Event.h"

class CMediaDataQueue {
 public:
  virtual ~CMediaDataQueue() = default;

  // Copies the sample in; null (or a sample without buffer) ends the stream.
  [[nodiscard]] virtual HRESULT Put(UMC::MediaData* sample) = 0;
  // 1 when the wait timed out, 0 when a free buffer may exist.
  virtual int WaitFree(DWORD ms) = 0;
  // The oldest filled sample, now taken by the consumer. 1 after the end.
  [[nodiscard]] virtual HRESULT LockData(UMC::MediaData** out, DWORD ms) = 0;
  // Gives a taken sample back to the pool; E_FAIL when it is not taken.
  [[nodiscard]] virtual HRESULT UnlockData(UMC::MediaData* sample) = 0;
  [[nodiscard]] virtual HRESULT SetSampleTimes(UMC::MediaData* sample, double start, double end) = 0;
  [[nodiscard]] virtual HRESULT UnlockAndLockNext(UMC::MediaData** out, DWORD ms) = 0;
  [[nodiscard]] virtual bool HasBuffered() = 0;
  [[nodiscard]] virtual bool IsDrained() = 0;
  virtual void Reset() = 0;
  virtual int GetCounts(int* free, int* filled) = 0;
  [[nodiscard]] virtual bool IsEnded() = 0;
  // Valid until the next call.
  virtual const std::wstring& StatusText() = 0;
  virtual platform::Event& GetDataEvent() = 0;
  // The start time of the sample after the oldest outstanding one; t is
  // left alone when it is exactly 0.0 on entry. E_FAIL with fewer than two.
  [[nodiscard]] virtual HRESULT PeekNextTime(double* t) = 0;
  [[nodiscard]] virtual HRESULT OnCommit(UMC::MediaData* sample) = 0;
  [[nodiscard]] virtual HRESULT OnUnlock(UMC::MediaData* sample) = 0;
};
