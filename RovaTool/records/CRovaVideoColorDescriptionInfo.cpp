/*
 * Holds three integer colour codes as a COM record, stored and returned without any range check.
 * Clone creates a fresh record and lets CopyTo fill it.
 */
#include "RovaTool/records/CRovaVideoColorDescriptionInfo.h"

#include "RovaTool/records/CloneRecord.h"

HRESULT CRovaVideoColorDescriptionInfo::Create(IRovaVideoColorDescriptionInfo** out) {
  return platform::CreateComObject<CRovaVideoColorDescriptionInfo>(out, platform::NoInit{});
}

HRESULT CRovaVideoColorDescriptionInfo::SetColorPrimaries(INT value) {
  colorPrimaries_ = value;
  return S_OK;
}

HRESULT CRovaVideoColorDescriptionInfo::SetTransferCharacteristics(INT value) {
  transferCharacteristics_ = value;
  return S_OK;
}

HRESULT CRovaVideoColorDescriptionInfo::SetMatrixCoefficients(INT value) {
  matrixCoefficients_ = value;
  return S_OK;
}

INT CRovaVideoColorDescriptionInfo::GetColorPrimaries() { return colorPrimaries_; }
INT CRovaVideoColorDescriptionInfo::GetTransferCharacteristics() { return transferCharacteristics_; }
INT CRovaVideoColorDescriptionInfo::GetMatrixCoefficients() { return matrixCoefficients_; }

HRESULT CRovaVideoColorDescriptionInfo::Clone(IRovaVideoColorDescriptionInfo** out) {
  // Create fits as the creation routine because it takes nothing but the output pointer.
  return CloneRecord<IRovaVideoColorDescriptionInfo>(this, out, Create);
}

HRESULT CRovaVideoColorDescriptionInfo::CopyTo(IRovaVideoColorDescriptionInfo* destination) {
  if (!destination) return E_POINTER;
  // Goes through the setters because the destination is known only by its interface and may be
  // another implementation. A field added to the record has to be added here too, or clones lose
  // it.
  destination->SetColorPrimaries(colorPrimaries_);
  destination->SetTransferCharacteristics(transferCharacteristics_);
  destination->SetMatrixCoefficients(matrixCoefficients_);
  return S_OK;
}

// The logger parameter is accepted and ignored, since this record logs nothing.
PLATFORM_EXPORT HRESULT CreateRovaVideoColorDescriptionInfo(IRovaVideoColorDescriptionInfo** out, IRovaLogger*) {
  return CRovaVideoColorDescriptionInfo::Create(out);
}
