#pragma once
// Stretches or squeezes one block of interleaved PCM to a requested number of
// sample frames by four-point cubic interpolation. The first and last output
// frames are the block's first and last frames; the previous block's last
// frame joins the start of the next block of the same format.
// Threads: the converter holds no lock; use it from one thread at a time. Only AddRef and Release are thread-safe.

#include "RovaLogger.h"
#include "platform/com/Export.h"
#include "platform/com/Result.h"

struct IRovaSamplingRateConverter : IUnknown {
  // bytesPerSample: 1 unsigned 8-bit, 2 signed 16-bit, 3 signed 24-bit
  // packed, 4 32-bit float, little-endian. A block of another channel count
  // or width than the last one starts fresh. E_INVALIDARG for fewer than 4
  // source frames, no channel or a negative destination count (nothing
  // changes); E_NOTIMPL for another sample width (the history is dropped).
  [[nodiscard]] virtual HRESULT Convert(const void* source, INT channels, INT bytesPerSample, INT sourceFrames,
                                        void* destination, INT destinationFrames) noexcept = 0;
  // Forgets the previous block.
  virtual void Reset() noexcept = 0;

 protected:
  ~IRovaSamplingRateConverter() = default;
};
PLATFORM_INTERFACE_ID(IRovaSamplingRateConverter, "D8AC70EE-CD1C-4B8C-9D03-2287CA5A70C4");

PLATFORM_EXPORT HRESULT CreateRovaSamplingRateConverter(IRovaSamplingRateConverter** out, IRovaLogger* logger);
