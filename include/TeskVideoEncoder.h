#pragma once
// A video back end of the encode engine: takes frames with their 27 MHz
// presentation times and pushes each coded picture to its multiplexer
// (TeskMultiplexer.h). Each back end is made by a static CreateInstance
// (out encoder, logger or null, source format, its settings record of
// TeskEncodeParam.h) and reports its initialisation's failure with nothing
// handed out.
// Threads: the encode operator calls from its encode thread; a back end may
// push pictures from a thread of its own.

#include "RovaVideoFrame.h"
#include "RovaVideoInfo.h"
#include "TeskCodecType.h"

struct ITeskMultiplexer;

struct ITeskVideoEncoder : IUnknown {
  // Keeps a reference (null lets go); handed over after the multiplexer's Open.
  [[nodiscard]] virtual HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept = 0;
  virtual TeskCodecType GetCodecType() noexcept = 0;
  // The format the back end is fed in, with a reference added.
  [[nodiscard]] virtual HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept = 0;
  virtual INT GetBitrate() noexcept = 0;
  [[nodiscard]] virtual HRESULT Open() noexcept = 0;
  // Encodes one frame (time in 27 MHz ticks, flags 0) and pushes its access units.
  [[nodiscard]] virtual HRESULT SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT flags) noexcept = 0;
  // Pushes the pictures the back end still holds.
  [[nodiscard]] virtual HRESULT Flush() noexcept = 0;
  [[nodiscard]] virtual HRESULT Close() noexcept = 0;
  // Close, then initialise again with the kept settings (at a split).
  [[nodiscard]] virtual HRESULT Reopen() noexcept = 0;

 protected:
  ~ITeskVideoEncoder() = default;
};
PLATFORM_INTERFACE_ID(ITeskVideoEncoder, "ECC9C11C-2B78-40DD-8130-740D06C15487");
