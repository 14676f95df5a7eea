#include "RovaTool/frames/CRovaVideoFrameOverlayControl.h"

#include "RovaTool/records/CloneRecord.h"
#include "platform/com/Boundary.h"

HRESULT CRovaVideoFrameOverlayControl::Create(IRovaVideoFrameOverlayControl** out, IRovaLogger* logger) {
  return platform::CreateComObject<CRovaVideoFrameOverlayControl>(out, platform::NoInit{}, logger);
}

CRovaVideoFrameOverlayControl::CRovaVideoFrameOverlayControl(IRovaLogger* logger) : log_(logger) {}

bool CRovaVideoFrameOverlayControl::IsIndex(INT index) const {
  return index >= 0 && static_cast<std::size_t>(index) < overlays_.size();
}

HRESULT CRovaVideoFrameOverlayControl::Add(IRovaImageOverlay* overlay) noexcept {
  return platform::GuardResult([&] {
    overlays_.emplace_back(overlay);
    return S_OK;
  });
}

INT CRovaVideoFrameOverlayControl::GetCount() noexcept { return static_cast<INT>(overlays_.size()); }

HRESULT CRovaVideoFrameOverlayControl::GetAt(INT index, IRovaImageOverlay** out) noexcept try {
  if (!IsIndex(index)) return E_INVALIDARG;
  if (!overlays_[index]) return E_NOINTERFACE;
  if (!out) return E_POINTER;
  overlays_[index].CopyTo(out);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaVideoFrameOverlayControl::RemoveAt(INT index) noexcept try {
  if (!IsIndex(index)) return E_INVALIDARG;
  overlays_.erase(overlays_.begin() + index);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaVideoFrameOverlayControl::Clear() noexcept {
  overlays_.clear();
  return S_OK;
}

HRESULT CRovaVideoFrameOverlayControl::Clone(IRovaVideoFrameOverlayControl** out) noexcept try {
  return CloneRecord<IRovaVideoFrameOverlayControl>(
      this, out, [this](IRovaVideoFrameOverlayControl** copy) { return Create(copy, log_.Get()); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaVideoFrameOverlayControl::CopyTo(IRovaVideoFrameOverlayControl* destination) noexcept {
  if (!destination) return E_POINTER;
  // Copying a list onto itself would clear it before reading it.
  if (destination == this) return S_OK;
  destination->Clear();
  for (INT i = 0; i < GetCount(); ++i) {
    platform::ComPtr<IRovaImageOverlay> overlay;
    if (FAILED(GetAt(i, overlay.ReleaseAndGetAddressOf()))) continue;
    platform::ComPtr<IRovaImageOverlay> copy;
    HRESULT hr = overlay->Clone(copy.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    hr = destination->Add(copy.Get());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

PLATFORM_EXPORT HRESULT CreateRovaVideoFrameOverlayControl(IRovaVideoFrameOverlayControl** out, IRovaLogger* logger) {
  return CRovaVideoFrameOverlayControl::Create(out, logger);
}
