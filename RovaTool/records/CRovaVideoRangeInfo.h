#pragma once

#include "RovaVideoInfo.h"
#include "platform/com/ComObject.h"

class CRovaVideoRangeInfo final : public platform::ComObject<IRovaVideoRangeInfo> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaVideoRangeInfo** out);

  HRESULT SetRange(INT range) noexcept override;
  INT GetRange() noexcept override;
  HRESULT Clone(IRovaVideoRangeInfo** out) noexcept override;
  HRESULT CopyTo(IRovaVideoRangeInfo* destination) noexcept override;

 private:
  /* Starts at 0, unlike the colour codes, which start at -1. */
  INT range_ = 0;
};
