/*
 * Pairs an audio format code with a bitrate in one COM object whose fields both have defaults.
 */
#pragma once

#include "RovaAudio.h"
#include "platform/com/ComObject.h"

class CRovaAudioStreamInfo final : public platform::ComObject<IRovaAudioStreamInfo> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaAudioStreamInfo** out);

  HRESULT SetFormatCode(INT formatCode) noexcept override;
  HRESULT SetBitrate(INT bitsPerSecond) noexcept override;
  INT GetFormatCode() noexcept override;
  INT GetBitrate() noexcept override;
  HRESULT Clone(IRovaAudioStreamInfo** out) noexcept override;
  HRESULT CopyTo(IRovaAudioStreamInfo* destination) noexcept override;

 private:
  /* A new record carries this code until SetFormatCode is called, which keeps unset distinct from
     0. */
  static constexpr INT kNoAudioFormat = 0x20000000;

  INT formatCode_ = kNoAudioFormat;
  INT bitrate_ = 0;
};
