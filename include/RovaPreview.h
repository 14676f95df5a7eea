#pragma once
// The preview host's frame source: the preview's thread pulls one frame tuple
// at a time, has every track window draw its frame, and then reports it shown.

#include "RovaImageOverlay.h"
#include "platform/com/Unknown.h"

struct IRovaPreviewVideoCallback : IUnknown {
  // S_OK with one reference on *tuple; a failure when there is nothing to
  // show now. repeated is 0 at entry and 1 when the tuple is the one drawn
  // last. data is the pointer the source gave with the callback.
  virtual HRESULT GetVideoFrame(IRovaVideoFrameTuple** tuple, INT wait, INT* repeated, void* data) = 0;
  // Every track window has drawn the tuple answered last.
  virtual HRESULT FrameShown() = 0;

 protected:
  ~IRovaPreviewVideoCallback() = default;
};
