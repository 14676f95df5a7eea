#pragma once

#include <vector>

#include "RovaImageOverlay.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CRovaVideoFrameOverlayControl final : public platform::ComObject<IRovaVideoFrameOverlayControl> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaVideoFrameOverlayControl** out, IRovaLogger* logger);

  explicit CRovaVideoFrameOverlayControl(IRovaLogger* logger);

  HRESULT Add(IRovaImageOverlay* overlay) noexcept override;
  INT GetCount() noexcept override;
  HRESULT GetAt(INT index, IRovaImageOverlay** out) noexcept override;
  HRESULT RemoveAt(INT index) noexcept override;
  HRESULT Clear() noexcept override;
  HRESULT Clone(IRovaVideoFrameOverlayControl** out) noexcept override;
  HRESULT CopyTo(IRovaVideoFrameOverlayControl* destination) noexcept override;

 private:
  /* Must pass before overlays_ is indexed, because the vector's operator[] checks no bounds. */
  bool IsIndex(INT index) const;

  CRovaLog log_;
  /* Erasing an entry drops the list's reference to that overlay. */
  std::vector<platform::ComPtr<IRovaImageOverlay>> overlays_;
};
