#pragma once
// A video frame that hands every call on to the frame it wraps, for a test
// frame that changes one or two of them.

#include <utility>

#include "RovaVideoFrame.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class ForwardingVideoFrame : public platform::ComObject<IRovaVideoFrame> {
 public:
  explicit ForwardingVideoFrame(platform::ComPtr<IRovaVideoFrame> inner) : inner_(std::move(inner)) {}

  RovaTimeCode GetTimeCode() noexcept override { return inner_->GetTimeCode(); }
  INT GetAttrA() noexcept override { return inner_->GetAttrA(); }
  INT GetAttrB() noexcept override { return inner_->GetAttrB(); }
  INT GetAttrC() noexcept override { return inner_->GetAttrC(); }
  INT GetMemoryKind() noexcept override { return inner_->GetMemoryKind(); }
  HRESULT SetTimeCode(const RovaTimeCode* timeCode) noexcept override { return inner_->SetTimeCode(timeCode); }
  HRESULT SetAttrA(INT value) noexcept override { return inner_->SetAttrA(value); }
  HRESULT SetAttrB(INT value) noexcept override { return inner_->SetAttrB(value); }
  HRESULT SetAttrC(INT value) noexcept override { return inner_->SetAttrC(value); }
  HRESULT GetUserData(IRovaUserData** out) noexcept override { return inner_->GetUserData(out); }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override { return inner_->GetVideoInfo(out); }
  HRESULT Clone(IRovaVideoFrame** out, INT copyPixels) noexcept override { return inner_->Clone(out, copyPixels); }
  HRESULT CopyTo(IRovaVideoFrame* destination) noexcept override { return inner_->CopyTo(destination); }

 protected:
  // Answers the interfaces the wrapped frame has besides this one's.
  HRESULT QueryInner(REFIID iid, void** out) {
    if (FindInterface(iid)) return ComObject::QueryInterface(iid, out);
    return inner_->QueryInterface(iid, out);
  }

  const platform::ComPtr<IRovaVideoFrame> inner_;
};
