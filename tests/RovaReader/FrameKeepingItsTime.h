#pragma once
// A frame whose user data takes no new value and goes on answering the ones
// it had, like a bag out of memory: a picture read into it cannot carry its
// own presentation time.

#include <utility>

#include "RovaBuffer.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "support/ForwardingVideoFrame.h"

class UserDataKeepingItsValues final : public platform::ComObject<IRovaUserData> {
 public:
  explicit UserDataKeepingItsValues(platform::ComPtr<IRovaUserData> inner) : inner_(std::move(inner)) {}

  INT GetCount() noexcept override { return inner_->GetCount(); }
  HRESULT GetAt(INT index, INT* key, UINT64* value) noexcept override { return inner_->GetAt(index, key, value); }
  HRESULT RemoveAt(INT index) noexcept override { return inner_->RemoveAt(index); }
  HRESULT GetValue(INT key, UINT64* value) noexcept override { return inner_->GetValue(key, value); }
  HRESULT SetValue(INT, UINT64) noexcept override { return E_OUTOFMEMORY; }
  HRESULT Remove(INT key) noexcept override { return inner_->Remove(key); }
  HRESULT Clear() noexcept override { return inner_->Clear(); }
  HRESULT Clone(IRovaUserData** out) noexcept override { return inner_->Clone(out); }
  HRESULT CopyTo(IRovaUserData* destination) noexcept override { return inner_->CopyTo(destination); }

 private:
  const platform::ComPtr<IRovaUserData> inner_;
};

class FrameKeepingItsTime final : public ForwardingVideoFrame {
 public:
  using ForwardingVideoFrame::ForwardingVideoFrame;

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override { return QueryInner(iid, out); }
  HRESULT GetUserData(IRovaUserData** out) noexcept override {
    platform::ComPtr<IRovaUserData> own;
    const HRESULT hr = inner_->GetUserData(own.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    platform::ComPtr<IRovaUserData>(new UserDataKeepingItsValues(own)).CopyTo(out);
    return S_OK;
  }
};
