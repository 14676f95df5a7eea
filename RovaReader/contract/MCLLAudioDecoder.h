#pragma once
// The contract of the low-level reader's audio decoders: PCM sample frames
// continuing where the last call stopped, or from a target time. Called by
// the demuxer from one thread at a time; the decoder has no thread of its
// own.

#include "RovaReader/contract/MCLLDemuxer.h"

struct IMCLLAudioDecoder : IUnknown {
  // E_INVALIDARG when there is none.
  [[nodiscard]] virtual HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept = 0;
  // E_FAIL when there is none.
  [[nodiscard]] virtual HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT UpdateBitrate() noexcept = 0;
  // S_FALSE at a gap in the stream (the frames before it stay written);
  // E_FAIL at the end of the stream.
  [[nodiscard]] virtual HRESULT GetNextAudioSample(BYTE* destination, INT wanted, INT* written) noexcept = 0;
  // target in 27 MHz ticks; budget in sample frames that may be skipped or
  // filled with silence before the target is reached.
  [[nodiscard]] virtual HRESULT GetTargetAudioFrame(INT64 target, INT64 budget, BYTE* destination, INT wanted,
                                                    INT* written) noexcept = 0;
  // Flush and Close always answer S_OK.
  virtual HRESULT Flush() noexcept = 0;
  virtual HRESULT Close() noexcept = 0;

 protected:
  ~IMCLLAudioDecoder() = default;
};
PLATFORM_INTERFACE_ID(IMCLLAudioDecoder, "A1EC5291-EC86-4612-8879-3255D787B886");
