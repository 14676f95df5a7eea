#pragma once
// What the seek bar needs of the annotation window for a still of the
// composed picture: whether the annotation layer is shown, and the visible
// layers composed onto a copy of a frame.
// Threads: UI thread only.

#include "RovaVideoFrame.h"

class IAnnotationOverlay {
 public:
  virtual ~IAnnotationOverlay() = default;
  virtual bool IsLayerShown() = 0;
  // A "BGR4" frame in, a new frame with the annotations out; E_FAIL for other formats.
  [[nodiscard]] virtual HRESULT CompositeOntoFrame(IRovaVideoFrame* source, IRovaVideoFrame** frame) = 0;
};
