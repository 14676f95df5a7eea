/*
 * Owns the colour converter and the callback bridge that derived decoders convert with. Initialize
 * must succeed before Convert, which uses both unchecked, and it builds the bridge first because
 * UCC_Create takes its callbacks.
 */
#include "RovaReader/avi/CAviDecoderBase.h"

#include "RovaFileReader.h"

namespace codecsdk = platform::codecsdk;

CAviDecoderBase::~CAviDecoderBase() {
  if (converter_) codecsdk::UCC_Destroy(converter_);
}

HRESULT CAviDecoderBase::Initialize() {
  bridge_ = std::make_unique<CMcDebugCallbackBridge>(log_.Get());
  converter_ = codecsdk::UCC_Create(bridge_->Callbacks());
  if (!converter_) {
    log_.Error(L"UCC_Create() return nullptr");
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CAviDecoderBase::Convert(const SoftwarePicture& picture, const codecsdk::McFrameDescriptor& destination) const {
  // Asked for on each call, so a changed field order applies from the next picture.
  const bool progressive = videoInfo_->GetFieldOrder() == 2;
  return ConvertSoftwarePicture(converter_, bridge_->Callbacks(), log_.Get(), picture, destination, progressive);
}
