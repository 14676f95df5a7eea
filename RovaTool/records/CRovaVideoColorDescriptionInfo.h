#pragma once

#include "RovaVideoInfo.h"
#include "platform/com/ComObject.h"

class CRovaVideoColorDescriptionInfo final : public platform::ComObject<IRovaVideoColorDescriptionInfo> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaVideoColorDescriptionInfo** out);

  HRESULT SetColorPrimaries(INT value) noexcept override;
  HRESULT SetTransferCharacteristics(INT value) noexcept override;
  HRESULT SetMatrixCoefficients(INT value) noexcept override;
  INT GetColorPrimaries() noexcept override;
  INT GetTransferCharacteristics() noexcept override;
  INT GetMatrixCoefficients() noexcept override;
  HRESULT Clone(IRovaVideoColorDescriptionInfo** out) noexcept override;
  HRESULT CopyTo(IRovaVideoColorDescriptionInfo* destination) noexcept override;

 private:
  /* All three start at -1, which a reader sees until a setter is called. CopyTo passes -1 on like
     any other value. */
  INT colorPrimaries_ = -1;
  INT transferCharacteristics_ = -1;
  INT matrixCoefficients_ = -1;
};
