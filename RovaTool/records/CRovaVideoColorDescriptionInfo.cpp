#include "RovaTool/records/CRovaVideoColorDescriptionInfo.h"

#include "RovaTool/records/CloneRecord.h"
#include "platform/com/Boundary.h"

HRESULT CRovaVideoColorDescriptionInfo::Create(IRovaVideoColorDescriptionInfo** out) {
  return platform::CreateComObject<CRovaVideoColorDescriptionInfo>(out, platform::NoInit{});
}

HRESULT CRovaVideoColorDescriptionInfo::SetColorPrimaries(INT value) noexcept {
  colorPrimaries_ = value;
  return S_OK;
}

HRESULT CRovaVideoColorDescriptionInfo::SetTransferCharacteristics(INT value) noexcept {
  transferCharacteristics_ = value;
  return S_OK;
}

HRESULT CRovaVideoColorDescriptionInfo::SetMatrixCoefficients(INT value) noexcept {
  matrixCoefficients_ = value;
  return S_OK;
}

INT CRovaVideoColorDescriptionInfo::GetColorPrimaries() noexcept { return colorPrimaries_; }
INT CRovaVideoColorDescriptionInfo::GetTransferCharacteristics() noexcept { return transferCharacteristics_; }
INT CRovaVideoColorDescriptionInfo::GetMatrixCoefficients() noexcept { return matrixCoefficients_; }

HRESULT CRovaVideoColorDescriptionInfo::Clone(IRovaVideoColorDescriptionInfo** out) noexcept try {
  return CloneRecord<IRovaVideoColorDescriptionInfo>(this, out, Create);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaVideoColorDescriptionInfo::CopyTo(IRovaVideoColorDescriptionInfo* destination) noexcept {
  if (!destination) return E_POINTER;
  destination->SetColorPrimaries(colorPrimaries_);
  destination->SetTransferCharacteristics(transferCharacteristics_);
  destination->SetMatrixCoefficients(matrixCoefficients_);
  return S_OK;
}

// The logger parameter is accepted and ignored, since this record logs nothing.
PLATFORM_EXPORT HRESULT CreateRovaVideoColorDescriptionInfo(IRovaVideoColorDescriptionInfo** out, IRovaLogger*) {
  return CRovaVideoColorDescriptionInfo::Create(out);
}
