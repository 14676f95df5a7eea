#pragma once

#include "RovaAudio.h"
#include "platform/com/ComObject.h"

class CRovaAudioInfo final : public platform::ComObject<IRovaAudioInfo> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaAudioInfo** out);

  HRESULT SetSamplesPerSec(INT samplesPerSec) override;
  HRESULT SetBitsPerSample(INT bitsPerSample) override;
  HRESULT SetChannels(INT channels) override;
  INT GetSamplesPerSec() override;
  INT GetBitsPerSample() override;
  INT GetChannels() override;
  INT GetBlockAlign() override;
  INT GetAvgBytesPerSec() override;
  HRESULT Clone(IRovaAudioInfo** out) override;
  HRESULT CopyTo(IRovaAudioInfo* destination) override;

 private:
  INT samplesPerSec_ = 0;
  INT bitsPerSample_ = 0;
  INT channels_ = 0;
};
