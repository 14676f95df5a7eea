#pragma once
// The pixels of a frame locked for painting, with how far they reach:
// the buffer of a system-memory frame, the whole texture of a Direct3D 11
// frame (whose planes start below the texture's rows, not the picture's).

#include "RovaReader/bridge/MaskPainter.h"
#include "RovaVideoFrame.h"
#include "platform/com/ComPtr.h"

class LockedFramePixels {
 public:
  LockedFramePixels() = default;
  LockedFramePixels(const LockedFramePixels&) = delete;
  LockedFramePixels& operator=(const LockedFramePixels&) = delete;
  ~LockedFramePixels();

  // E_NOINTERFACE for a frame whose pixels cannot be reached or bounded;
  // the frame's own failure when it refuses the lock.
  [[nodiscard]] HRESULT Lock(IRovaVideoFrame* frame, INT height, UINT fourCC);
  const MaskSurface& Surface() const { return surface_; }

 private:
  [[nodiscard]] HRESULT Measure(IRovaVideoFrame* frame, INT height, UINT fourCC);

  platform::ComPtr<IRovaRawVideoBuffer> locked_;
  MaskSurface surface_{};
};
