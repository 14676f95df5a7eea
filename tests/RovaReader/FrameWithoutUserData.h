#pragma once
// A frame that keeps no user data, over a frame that holds the pixels: a
// picture read into it has nowhere to keep its presentation time.

#include "support/ForwardingVideoFrame.h"

class FrameWithoutUserData final : public ForwardingVideoFrame {
 public:
  using ForwardingVideoFrame::ForwardingVideoFrame;

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override { return QueryInner(iid, out); }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }
};
