#pragma once
// Video decoding on AMD graphics through the AMF runtime, on the decode
// thread and request protocol of the software decoders: each packet goes
// to the runtime's decoder component, and each decoded surface is made
// readable in host memory and written into the caller's frame. A decoder
// that reports its input full is given its pictures first and the packet
// again after.

#include <memory>
#include <vector>

#include "RovaReader/softwaredecoders/CSoftwareVideoDecoderBase.h"
#include "common/media/CAMFFactoryHelper.h"
#include "platform/hw/Amf.h"

struct AmfComponentChoice {
  const wchar_t* name;
  platform::hw::AmfSurfaceFormat format;
};

// The component of a stream format and profile; false for a format the
// AMD decoder does not take.
[[nodiscard]] bool ChooseAmfComponent(UINT formatCode, INT profile, AmfComponentChoice* choice);

class CVCEDecoder final : public CSoftwareVideoDecoderBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLVideoDecoder** out, UINT formatCode,
                                              const platform::codecsdk::McVideoFormat* format,
                                              const BYTE* configuration, INT configurationLength, UINT flags,
                                              ID3D11Device* device, IMCLLDemuxerCallback* source, IRovaLogger* logger);
  CVCEDecoder(UINT formatCode, INT profile, std::vector<BYTE> configuration, ID3D11Device* device,
              IMCLLDemuxerCallback* source, IRovaLogger* logger);
  ~CVCEDecoder() override;

 protected:
  HRESULT OpenDecoder() override;
  bool HasDecoder() const override { return component_ != nullptr; }
  HRESULT SendPacket(const std::uint8_t* data, std::uint32_t size, std::int64_t time) override;
  bool HoldsUnsentData() const override { return held_ != nullptr; }
  HRESULT ResendHeldData() override;
  HRESULT TakePicture(SoftwarePicture* picture) override;
  void ReleasePicture() override { surface_.reset(); }
  void FlushDecoder() override;
  HRESULT EndOfStreamResult() const override { return ROVA_E_END_OF_STREAM; }

 private:
  [[nodiscard]] HRESULT InitAmf();
  void Uninit();

  const UINT formatCode_;
  const INT profile_;
  const std::vector<BYTE> configuration_;
  const platform::ComPtr<ID3D11Device> device_;
  std::unique_ptr<CAMFFactoryHelper> helper_;
  std::unique_ptr<platform::hw::AmfContext> context_;
  std::unique_ptr<platform::hw::AmfComponent> component_;
  // A packet the component refused while its input was full.
  std::shared_ptr<platform::hw::AmfBuffer> held_;
  bool pictureSinceRefusal_ = false;
  std::unique_ptr<platform::hw::AmfSurface> surface_;
};
