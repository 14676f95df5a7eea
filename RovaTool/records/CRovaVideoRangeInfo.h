#pragma once

#include "RovaVideoInfo.h"
#include "platform/com/ComObject.h"

class CRovaVideoRangeInfo final : public platform::ComObject<IRovaVideoRangeInfo> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaVideoRangeInfo** out);

  HRESULT SetRange(INT range) override;
  INT GetRange() override;
  HRESULT Clone(IRovaVideoRangeInfo** out) override;
  HRESULT CopyTo(IRovaVideoRangeInfo* destination) override;

 private:
  INT range_ = 0;
};
