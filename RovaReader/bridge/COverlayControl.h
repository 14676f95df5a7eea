#pragma once
// The image overlays attached to frame ranges of one opened file; the
// reader bridge hands those that cover a frame to the frame it delivers.

#include <vector>

#include "RovaReaderControls.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class COverlayControl final : public platform::ComObject<IRovaFileReaderImageOverlayControl> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReaderImageOverlayControl** out);

  HRESULT AddOverlay(INT startFrame, INT endFrame, IRovaImageOverlay* image, UINT64 id) noexcept override;
  INT GetOverlayCount() noexcept override;
  HRESULT GetOverlay(INT index, INT* startFrame, INT* endFrame, IRovaImageOverlay** image,
                     UINT64* id) noexcept override;
  HRESULT FindOverlay(UINT64 id, INT* startFrame, INT* endFrame, IRovaImageOverlay** image) noexcept override;
  HRESULT RemoveOverlay(INT index) noexcept override;
  HRESULT RemoveOverlayById(UINT64 id) noexcept override;
  HRESULT ClearOverlays() noexcept override;

 private:
  struct OVERLAY_INFO {
    INT startFrame;
    INT endFrame;
    platform::ComPtr<IRovaImageOverlay> image;
    UINT64 id;
  };
  using Entries = std::vector<OVERLAY_INFO>;

  Entries::iterator FindId(UINT64 id);
  [[nodiscard]] static HRESULT Report(const OVERLAY_INFO& entry, INT* startFrame, INT* endFrame,
                                      IRovaImageOverlay** image);

  CCritSec lock_;
  Entries entries_;  // in the order they were added
};
