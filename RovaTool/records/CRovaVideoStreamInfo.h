#pragma once

#include "RovaVideoInfo.h"
#include "platform/com/ComObject.h"

class CRovaVideoStreamInfo final : public platform::ComObject<IRovaVideoStreamInfo> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaVideoStreamInfo** out);

  HRESULT SetFormatCode(INT formatCode) noexcept override;
  HRESULT SetBitrate(INT bitsPerSecond) noexcept override;
  INT GetFormatCode() noexcept override;
  INT GetBitrate() noexcept override;
  HRESULT Clone(IRovaVideoStreamInfo** out) noexcept override;
  HRESULT CopyTo(IRovaVideoStreamInfo* destination) noexcept override;

 private:
  // The media format code for "no video format".
  INT formatCode_ = 0x10000000;
  // In bits per second; 0 until set.
  INT bitrate_ = 0;
};
