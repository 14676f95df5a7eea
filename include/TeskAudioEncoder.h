#pragma once
// The audio half of a composite encoder: takes blocks of interleaved PCM
// with the 27 MHz time of their first sample and pushes every encoded access
// unit to its multiplexer (TeskMultiplexer.h), one stream index per stereo
// pair of the source. Each encoder is made by a static CreateInstance (out
// encoder, logger or null, source format and, except PCM, its settings
// record of TeskEncodeParam.h).
// Threads: the encode operator calls from its encode thread.

#include "RovaAudio.h"
#include "TeskCodecType.h"

struct ITeskMultiplexer;

struct ITeskAudioEncoder : IUnknown {
  // Keeps a reference and lets the previous one go; null lets go.
  [[nodiscard]] virtual HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept = 0;
  virtual TeskCodecType GetCodecType() noexcept = 0;
  // The source format with a reference added; E_FAIL when none is held.
  [[nodiscard]] virtual HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept = 0;
  // Bits per second of the kept settings; 0 without settings and for PCM.
  virtual INT GetBitrate() noexcept = 0;
  // TESK_E_INVALID_PARAMETER when not initialised or without a multiplexer.
  [[nodiscard]] virtual HRESULT Open() noexcept = 0;
  // TESK_E_AUDIO_ENCODE when a block cannot be encoded.
  [[nodiscard]] virtual HRESULT SetAudioBuffer(INT64 time, const BYTE* data, UINT length) noexcept = 0;
  // Pushes what the encoder still holds.
  [[nodiscard]] virtual HRESULT Flush() noexcept = 0;
  // Releases the codec objects; keeps the source format and the settings.
  [[nodiscard]] virtual HRESULT Close() noexcept = 0;
  // Close, then initialise again from the kept settings (at a split).
  [[nodiscard]] virtual HRESULT Reopen() noexcept = 0;

 protected:
  ~ITeskAudioEncoder() = default;
};
PLATFORM_INTERFACE_ID(ITeskAudioEncoder, "8C4AC39F-8591-4563-A957-D911C47D153E");
