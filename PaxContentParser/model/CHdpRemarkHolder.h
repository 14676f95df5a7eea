#pragma once

#include "HdpContentAdditional.h"
#include "PaxContentParser/model/CCommonRemark.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"

// A model object that owns a remark list, made with it and handed out by
// QueryInterface for IHdpCommonRemark. The list is an object of its own
// with no way back to its holder.
template <typename Primary, typename... Others>
class CHdpRemarkHolder : public CHdpObject<Primary, Others...> {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override try {
    if (out && iid == IID_IHdpCommonRemark) return remarks_->QueryInterface(iid, out);
    return CHdpObject<Primary, Others...>::QueryInterface(iid, out);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  // The creation step of every holder: without its list it is not made.
  [[nodiscard]] HRESULT CreateRemarks() { return CCommonRemark::Create(remarks_.ReleaseAndGetAddressOf()); }

 protected:
  platform::ComPtr<IHdpCommonRemark> remarks_;
};
