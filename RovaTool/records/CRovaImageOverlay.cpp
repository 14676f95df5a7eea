#include "RovaTool/records/CRovaImageOverlay.h"

#include "RovaTool/records/CloneRecord.h"

#include <cwchar>
#include <new>
#include "platform/com/Boundary.h"

HRESULT CRovaImageOverlay::Create(IRovaImageOverlay** out, IRovaLogger* logger) {
  return platform::CreateComObject<CRovaImageOverlay>(out, platform::NoInit{}, logger);
}

CRovaImageOverlay::CRovaImageOverlay(IRovaLogger* logger) : log_(logger) {}

HRESULT CRovaImageOverlay::SetParam(const RovaImageOverlayParam* param) noexcept try {
  if (!param) return S_OK;
  // A path that fills the whole field without a terminator would be cut to
  // another file's name.
  const std::size_t length = wcsnlen(param->filePath, ROVA_IMAGE_OVERLAY_PATH_LENGTH);
  if (length == ROVA_IMAGE_OVERLAY_PATH_LENGTH) return E_INVALIDARG;

  std::unique_ptr<RovaImageOverlayParam> copy(new (std::nothrow) RovaImageOverlayParam{});
  if (!copy) return E_OUTOFMEMORY;
  wmemcpy(copy->filePath, param->filePath, length);
  copy->x = param->x;
  copy->y = param->y;
  copy->fit = param->fit;
  copy->enable = param->enable;
  param_ = std::move(copy);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaImageOverlay::GetParam(const RovaImageOverlayParam** param) noexcept {
  if (!param) return E_POINTER;
  if (!param_) return E_NOINTERFACE;
  *param = param_.get();
  return S_OK;
}

HRESULT CRovaImageOverlay::Clone(IRovaImageOverlay** out) noexcept try {
  return CloneRecord<IRovaImageOverlay>(this, out,
                                        [this](IRovaImageOverlay** copy) { return Create(copy, log_.Get()); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaImageOverlay::CopyTo(IRovaImageOverlay* destination) noexcept {
  if (!destination) return E_POINTER;
  return destination->SetParam(param_.get());
}

PLATFORM_EXPORT HRESULT CreateRovaImageOverlay(IRovaImageOverlay** out, IRovaLogger* logger) {
  return CRovaImageOverlay::Create(out, logger);
}
