#pragma once
// The encode process's sampling-rate converter at its highest quality:
// blocks of interleaved PCM in one format go in, the same format at the
// target rate comes out, and the tail is drained at the end of the stream.
// Samples the converter holds between calls carry over, so a stream is fed
// in order.
//
// Threads: one thread at a time; the converter holds no lock.

#include "RovaBuffer.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"

struct ITeskHQSamplingRateConverter : IUnknown {
  // Converts sampleCount sample frames from source's pointer. destination's
  // offset ends at 0 and its length at the bytes written; *outSampleCount
  // gets that many sample frames (0 on failure, when destination is left
  // as it was).
  [[nodiscard]] virtual HRESULT Convert(INT sampleCount, IRovaBuffer* source, IRovaBuffer* destination,
                                        INT* outSampleCount) noexcept = 0;
  // Ends the stream and hands out what the converter still holds.
  [[nodiscard]] virtual HRESULT Drain(IRovaBuffer* destination, INT* outSampleCount) noexcept = 0;
  // Forgets what the converter holds: the next block starts a fresh stream.
  [[nodiscard]] virtual HRESULT Reset() noexcept = 0;

 protected:
  ~ITeskHQSamplingRateConverter() = default;
};
PLATFORM_INTERFACE_ID(ITeskHQSamplingRateConverter, "05D77612-950C-403D-8AE9-A1D3EC94A3E9");
