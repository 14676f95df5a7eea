#pragma once
// How many audio samples belong to each video frame. Where a frame's share
// is not a whole number (44100 Hz at 30000/1001 is 1471.47 samples), frames
// get alternating counts that add up exactly over a repeating period.
// Threads: the calculator holds no lock; use it from one thread at a time. Only AddRef and Release are thread-safe.

#include "RovaLogger.h"
#include "platform/com/Export.h"
#include "platform/com/Result.h"

// The frame rate is none the calculator knows.
constexpr HRESULT ROVA_E_UNKNOWN_FRAME_RATE = static_cast<HRESULT>(0x80042015);

struct IRovaSampleCalc : IUnknown {
  // The count of the frame the counter points at; the counter then moves on.
  virtual UINT NextFrameSampleCount() noexcept = 0;
  virtual void ResetCounter() noexcept = 0;
  // The samples of frames 0 to n-1 (0 for n of 0 or less); the counter stays.
  virtual INT64 SamplesBeforeFrame(INT n) noexcept = 0;

 protected:
  ~IRovaSampleCalc() = default;
};
PLATFORM_INTERFACE_ID(IRovaSampleCalc, "52ACAEE3-1CBB-4F8A-B615-7CE9A6A2EAC5");

// frameRate packs the numerator (low 32 bits) and the denominator: N/1 for a
// whole N of 0 or more, or 12000, 15000, 24000, 30000, 60000 or 120000 over
// 1001. Any other rate fails with ROVA_E_UNKNOWN_FRAME_RATE.
PLATFORM_EXPORT HRESULT CreateRovaSampleCalc(IRovaSampleCalc** out, INT samplesPerSec, UINT64 frameRate,
                                             IRovaLogger* logger);
