#pragma once
// What the AVI video decoders share: the reader's video format they write
// their FourCC into, the codec SDK's callback bridge and the colour
// converter that takes their pictures to the FourCC a caller asks for.

#include <memory>

#include "RovaReader/avi/AviVideoDecoder.h"
#include "RovaReader/delivery/SoftwarePicture.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CAviDecoderBase : public platform::ComObject<IAviVideoDecoder> {
 public:
  // Makes the bridge and the converter; E_FAIL without a converter.
  [[nodiscard]] HRESULT Initialize();

 protected:
  CAviDecoderBase(IRovaVideoInfo* videoInfo, IRovaLogger* logger) : log_(logger), videoInfo_(videoInfo) {}
  ~CAviDecoderBase() override;

  // ROVA_E_COLOR_CONVERSION when the converter refuses or fails.
  [[nodiscard]] HRESULT Convert(const SoftwarePicture& picture,
                                const platform::codecsdk::McFrameDescriptor& destination) const;

  const CRovaLog log_;
  const platform::ComPtr<IRovaVideoInfo> videoInfo_;

 private:
  std::unique_ptr<CMcDebugCallbackBridge> bridge_;
  platform::codecsdk::UccHandle converter_ = nullptr;
};
