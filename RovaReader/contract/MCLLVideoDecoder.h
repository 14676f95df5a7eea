#pragma once
// The contract of the low-level reader's video decoders: the next picture
// in output order, or the picture at a target time, written into a frame
// the caller supplies. One request at a time, from the demuxer's thread;
// the decoder pulls its samples from the demuxer while the request waits.

#include "RovaReader/contract/MCLLDemuxer.h"

struct IMCLLVideoDecoder : IUnknown {
  // E_INVALIDARG when there is none.
  [[nodiscard]] virtual HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept = 0;
  // E_FAIL when there is none.
  [[nodiscard]] virtual HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept = 0;
  // destination may be null: the picture is decoded and dropped (S_FALSE).
  [[nodiscard]] virtual HRESULT GetNextVideoFrame(UINT fourCC, IRovaVideoFrame* destination) noexcept = 0;
  // target in 27 MHz ticks; budget counts the pictures handed over before
  // the search gives up (S_FALSE).
  [[nodiscard]] virtual HRESULT GetTargetVideoFrame(INT64 target, INT budget, UINT fourCC,
                                                    IRovaVideoFrame* destination) noexcept = 0;
  // Drops every picture in flight; a waiting request ends with E_ABORT.
  // Flush and Close always answer S_OK.
  virtual HRESULT Flush() noexcept = 0;
  virtual HRESULT Close() noexcept = 0;

 protected:
  ~IMCLLVideoDecoder() = default;
};
PLATFORM_INTERFACE_ID(IMCLLVideoDecoder, "AC27CED2-6768-4428-91ED-1220E764E110");

// A decoder that decodes on a thread of its own may also read on between
// requests: once a next-picture request has been answered, it reads and
// decodes until the following picture is ready, so that the next request
// only has to take it. Only a demuxer whose other calls never touch the
// video sample reader without flushing the decoder first may allow it; a
// flush stops the reading until the next request.
struct IMCLLReadAhead : IUnknown {
  virtual void AllowReadAhead() noexcept = 0;

 protected:
  ~IMCLLReadAhead() = default;
};
PLATFORM_INTERFACE_ID(IMCLLReadAhead, "B5EEEA6A-6A52-47A6-95A4-6CB2A031366A");
