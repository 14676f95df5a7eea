#pragma once

#include <memory>

#include "RovaImageOverlay.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"

class CRovaImageOverlay final : public platform::ComObject<IRovaImageOverlay> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaImageOverlay** out, IRovaLogger* logger);

  explicit CRovaImageOverlay(IRovaLogger* logger);

  HRESULT SetParam(const RovaImageOverlayParam* param) noexcept override;
  HRESULT GetParam(const RovaImageOverlayParam** param) noexcept override;
  HRESULT Clone(IRovaImageOverlay** out) noexcept override;
  HRESULT CopyTo(IRovaImageOverlay* destination) noexcept override;

 private:
  CRovaLog log_;
  /* Sole owner of the block, which is freed with this object. */
  std::unique_ptr<RovaImageOverlayParam> param_;
};
