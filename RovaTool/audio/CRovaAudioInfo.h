/*
 * Keeps an audio format's sample rate, sample width and channel count in one COM object; block
 * alignment and byte rate have getters but no setter or field of their own.
 */
#pragma once

#include "RovaAudio.h"
#include "platform/com/ComObject.h"

class CRovaAudioInfo final : public platform::ComObject<IRovaAudioInfo> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaAudioInfo** out);

  HRESULT SetSamplesPerSec(INT samplesPerSec) noexcept override;
  HRESULT SetBitsPerSample(INT bitsPerSample) noexcept override;
  HRESULT SetChannels(INT channels) noexcept override;
  INT GetSamplesPerSec() noexcept override;
  INT GetBitsPerSample() noexcept override;
  INT GetChannels() noexcept override;
  INT GetBlockAlign() noexcept override;
  INT GetAvgBytesPerSec() noexcept override;
  HRESULT Clone(IRovaAudioInfo** out) noexcept override;
  HRESULT CopyTo(IRovaAudioInfo* destination) noexcept override;

 private:
  /* All three stay 0 in a new record until set. */
  INT samplesPerSec_ = 0;
  INT bitsPerSample_ = 0;
  INT channels_ = 0;
};
