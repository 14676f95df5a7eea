#pragma once

#include "RovaAudio.h"
#include "platform/com/ComObject.h"

class CRovaAudioStreamInfo final : public platform::ComObject<IRovaAudioStreamInfo> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaAudioStreamInfo** out);

  HRESULT SetFormatCode(INT formatCode) override;
  HRESULT SetBitrate(INT bitsPerSecond) override;
  INT GetFormatCode() override;
  INT GetBitrate() override;
  HRESULT Clone(IRovaAudioStreamInfo** out) override;
  HRESULT CopyTo(IRovaAudioStreamInfo* destination) override;

 private:
  static constexpr INT kNoAudioFormat = 0x20000000;

  INT formatCode_ = kNoAudioFormat;
  INT bitrate_ = 0;
};
