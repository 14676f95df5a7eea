#pragma once

#include "HdpContent.h"
#include "platform/com/ComPtr.h"

// One sub-object, one reference held. Setting it again with the object it
// already holds changes nothing; null empties it.
template <typename Interface>
class CHdpSlot {
 public:
  [[nodiscard]] HRESULT Get(Interface** out) const noexcept {
    if (!out) return E_POINTER;
    if (!child_) return HDP_E_ABSENT;
    child_.CopyTo(out);
    return S_OK;
  }

  [[nodiscard]] HRESULT Set(Interface* child) noexcept {
    child_ = platform::ComPtr<Interface>(child);
    return S_OK;
  }

 private:
  platform::ComPtr<Interface> child_;
};
