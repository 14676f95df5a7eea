#pragma once

#include "RovaVideoInfo.h"
#include "platform/com/ComObject.h"

class CRovaVideoStreamInfo final : public platform::ComObject<IRovaVideoStreamInfo> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaVideoStreamInfo** out);

  HRESULT SetFormatCode(INT formatCode) override;
  HRESULT SetBitrate(INT bitsPerSecond) override;
  INT GetFormatCode() override;
  INT GetBitrate() override;
  HRESULT Clone(IRovaVideoStreamInfo** out) override;
  HRESULT CopyTo(IRovaVideoStreamInfo* destination) override;

 private:
  // The media format code for "no video format".
  INT formatCode_ = 0x10000000;
  INT bitrate_ = 0;
};
