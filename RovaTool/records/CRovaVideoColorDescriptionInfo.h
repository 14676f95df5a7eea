#pragma once

#include "RovaVideoInfo.h"
#include "platform/com/ComObject.h"

class CRovaVideoColorDescriptionInfo final : public platform::ComObject<IRovaVideoColorDescriptionInfo> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaVideoColorDescriptionInfo** out);

  HRESULT SetColorPrimaries(INT value) override;
  HRESULT SetTransferCharacteristics(INT value) override;
  HRESULT SetMatrixCoefficients(INT value) override;
  INT GetColorPrimaries() override;
  INT GetTransferCharacteristics() override;
  INT GetMatrixCoefficients() override;
  HRESULT Clone(IRovaVideoColorDescriptionInfo** out) override;
  HRESULT CopyTo(IRovaVideoColorDescriptionInfo* destination) override;

 private:
  INT colorPrimaries_ = -1;
  INT transferCharacteristics_ = -1;
  INT matrixCoefficients_ = -1;
};
