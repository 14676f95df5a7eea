#pragma once
// The remux engine's AAC encoder as the transcoding stream drives it: PCM
// in with its 27 MHz time, each AAC access unit out through the callback
// with its own time. Flush hands out the last units; Close frees the codec
// and its buffers, after which nothing is called back.
//
// Threads: one caller; the callback runs inside PutAudio and Flush.

#include <cstdint>

#include "RovaAudio.h"
#include "TeskLogger.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"

// An access unit of time (27 MHz) and length bytes at data; valid only
// during the call. A failure is kept and answered by the next PutAudio or
// Flush.
using TeskAacOutputCallback = HRESULT (*)(void* context, std::int64_t time, const BYTE* data, UINT length);

struct ITeskAacEncoder : IUnknown {
  // A null callback hands nothing out.
  [[nodiscard]] virtual HRESULT SetOutputCallback(TeskAacOutputCallback callback, void* context) noexcept = 0;
  [[nodiscard]] virtual HRESULT PutAudio(std::int64_t time, const BYTE* pcm, UINT length) noexcept = 0;
  [[nodiscard]] virtual HRESULT Flush() noexcept = 0;
  [[nodiscard]] virtual HRESULT Close() noexcept = 0;

 protected:
  ~ITeskAacEncoder() = default;
};
PLATFORM_INTERFACE_ID(ITeskAacEncoder, "2E280DF2-CCC0-4A7A-B083-921A2EE0E05B");

// Creates and initialises the encoder for PCM of format (kept): its rate,
// any channel count and 8, 16, 24 or 32 (float) bits. E_POINTER for a null
// out or format, E_OUTOFMEMORY, E_FAIL when construction throws, else
// Init's failure (TESK_REMUX_E_AAC_SETTINGS when the SDK refuses the
// format); out is written only on success.
[[nodiscard]] HRESULT CreateMcAacEncoder(ITeskAacEncoder** out, ITeskLogger* logger, IRovaAudioInfo* format);
