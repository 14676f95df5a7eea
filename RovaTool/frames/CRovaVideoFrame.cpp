/*
 * Holds what a frame carries besides its pixels: the format record, user data, overlays, time code
 * and three attributes. A derived class calls InitialiseBase before it builds storage, and
 * supplies RecreateStorage, through which ChangeFormat has the storage follow the record. Its
 * CopyTo ends in CopyMetadataTo, which hands this state to another frame.
 */
#include "RovaTool/frames/CRovaVideoFrame.h"

#include "RovaTool/frames/CRovaVideoFrameOverlayControl.h"
#include "RovaTool/records/CRovaUserData.h"
#include "platform/com/Boundary.h"

CRovaVideoFrame::CRovaVideoFrame(RovaVideoMemoryKind memoryKind, IRovaLogger* logger)
    : memoryKind_(memoryKind), log_(logger) {}

HRESULT CRovaVideoFrame::InitialiseBase(IRovaVideoInfo* format) {
  if (!format) return E_POINTER;
  // A clone, so that later changes to the caller's record do not reach the frame.
  HRESULT hr = format->Clone(format_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  hr = CRovaUserData::Create(userData_.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  return CRovaVideoFrameOverlayControl::Create(overlays_.ReleaseAndGetAddressOf(), log_.Get());
}

// The overlays are an object of their own, which answers for its interface itself. It is used
// unchecked, so InitialiseBase must have succeeded before.
HRESULT CRovaVideoFrame::QueryInterface(REFIID iid, void** out) noexcept {
  if (iid == IID_IRovaVideoFrameOverlayControl) {
    if (!out) return E_POINTER;
    return overlays_->QueryInterface(iid, out);
  }
  return ComObject::QueryInterface(iid, out);
}

RovaTimeCode CRovaVideoFrame::GetTimeCode() noexcept { return timeCode_; }

INT CRovaVideoFrame::GetAttrA() noexcept { return attrA_; }

INT CRovaVideoFrame::GetAttrB() noexcept { return attrB_; }

INT CRovaVideoFrame::GetAttrC() noexcept { return attrC_; }

INT CRovaVideoFrame::GetMemoryKind() noexcept { return memoryKind_; }

HRESULT CRovaVideoFrame::SetTimeCode(const RovaTimeCode* timeCode) noexcept {
  if (!timeCode) return E_POINTER;
  timeCode_ = *timeCode;
  return S_OK;
}

HRESULT CRovaVideoFrame::SetAttrA(INT value) noexcept {
  attrA_ = value;
  return S_OK;
}

HRESULT CRovaVideoFrame::SetAttrB(INT value) noexcept {
  attrB_ = value;
  return S_OK;
}

HRESULT CRovaVideoFrame::SetAttrC(INT value) noexcept {
  attrC_ = value;
  return S_OK;
}

HRESULT CRovaVideoFrame::GetUserData(IRovaUserData** out) noexcept {
  if (!out) return E_POINTER;
  userData_.CopyTo(out);
  return S_OK;
}

// Hands out the live record, not a copy. A change made through it does not reach the storage until
// ChangeFormat is called with that same record.
HRESULT CRovaVideoFrame::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  format_.CopyTo(out);
  return S_OK;
}

HRESULT CRovaVideoFrame::ChangeFormat(IRovaVideoInfo* format) noexcept try {
  if (!format) return E_POINTER;
  // The frame's own record, changed through GetVideoInfo, is already the
  // format; copying a record onto itself would drop its attached records.
  if (format == format_.Get()) return RecreateStorage();
  platform::ComPtr<IRovaVideoInfo> previous;
  HRESULT hr = format_->Clone(previous.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // RecreateStorage reads the frame's record, so the record is overwritten first, and the clone
  // taken above is the way back.
  hr = format->CopyTo(format_.Get());
  if (SUCCEEDED(hr)) hr = RecreateStorage();
  // A refused change leaves the frame as it was: its record goes on
  // describing the pixels it holds.
  // Copying onto the frame's own record cannot fail.
  if (FAILED(hr)) (void)previous->CopyTo(format_.Get());
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Writes through the destination's interfaces and stops at the first failure that is checked, with
// the parts before it already copied. It does not rebuild storage, so the caller must first have
// given the destination storage that fits the format. The memory kind is left out, as it describes
// the destination's own storage.
HRESULT CRovaVideoFrame::CopyMetadataTo(IRovaVideoFrame* destination) {
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = destination->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  hr = format_->CopyTo(format.Get());
  if (FAILED(hr)) return hr;

  platform::ComPtr<IRovaUserData> userData;
  hr = destination->GetUserData(userData.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  hr = userData_->CopyTo(userData.Get());
  if (FAILED(hr)) return hr;

  (void)destination->SetTimeCode(&timeCode_);  // Refuses only a null time code.
  destination->SetAttrA(attrA_);
  destination->SetAttrB(attrB_);
  destination->SetAttrC(attrC_);

  platform::ComPtr<IRovaVideoFrameOverlayControl> overlays;
  hr = destination->QueryInterface(IID_IRovaVideoFrameOverlayControl, overlays.ReleaseAndGetVoidAddress());
  if (FAILED(hr)) return hr;
  return overlays_->CopyTo(overlays.Get());
}
