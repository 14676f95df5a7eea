#pragma once
// What the host adapter offers to Direct3D 9 and its DXVA2 video processors,
// to the Direct3D 11 video processors and to DXGI, and what they were asked
// to do. Devices and processors read the offer when
// they are made; tests change it (ScopedHostAdapter) to act as another
// adapter, and read the journal to see the calls made.

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gfx/DxgiFactory.h"
#include "platform/gfx/Dxva2.h"

namespace platform::gfx {

struct HostAdapterOffer {
  DWORD maxTextureWidth = 16384;
  DWORD maxTextureHeight = 16384;
  bool refuseDirect3D = false;
  // Refuses CreateDeviceEx for a device type and behaviour.
  std::function<bool(D3DDEVTYPE, DWORD behaviour)> refuseDevice;
  bool refuseVideoService = false;
  // The processor devices the driver reports, first to last.
  std::vector<GUID> processorDevices{DXVA2_VideoProcProgressiveDevice, DXVA2_VideoProcBobDevice,
                                     DXVA2_VideoProcSoftwareDevice};
  std::vector<GUID> refusedProcessors;
  UINT numBackwardRefSamples = 0;
  UINT processorOperations = DXVA2_VideoProcess_YUV2RGB | DXVA2_VideoProcess_StretchX | DXVA2_VideoProcess_StretchY;
  UINT procAmpControls =
      DXVA2_ProcAmp_Brightness | DXVA2_ProcAmp_Contrast | DXVA2_ProcAmp_Hue | DXVA2_ProcAmp_Saturation;
  // Brightness, contrast, hue and saturation, in the order of their bits.
  DXVA2_ValueRange procAmpRanges[4]{
      {DXVA2FloatToFixed(-100), DXVA2FloatToFixed(100), DXVA2FloatToFixed(0), DXVA2FloatToFixed(1)},
      {DXVA2FloatToFixed(0), DXVA2FloatToFixed(10), DXVA2FloatToFixed(1), DXVA2FloatToFixed(0.01)},
      {DXVA2FloatToFixed(-180), DXVA2FloatToFixed(180), DXVA2FloatToFixed(0), DXVA2FloatToFixed(1)},
      {DXVA2FloatToFixed(0), DXVA2FloatToFixed(10), DXVA2FloatToFixed(1), DXVA2FloatToFixed(0.01)},
  };

  // The Direct3D 11 processors' rate conversions, one per processor index:
  // by default a bob processor without references and a motion-adaptive one
  // with a past and a future picture.
  std::vector<D3D11_VIDEO_PROCESSOR_RATE_CONVERSION_CAPS> rateConversionCaps{
      {0, 0, D3D11_VIDEO_PROCESSOR_PROCESSOR_CAPS_DEINTERLACE_BOB, 0, 0},
      {1, 1, D3D11_VIDEO_PROCESSOR_PROCESSOR_CAPS_DEINTERLACE_ADAPTIVE, 0, 0}};
  bool hlgConversion = false;
  // The vendor the DXGI adapter reports (the decoders' GPU list is apart).
  UINT dxgiVendorId = 0x1AF4;
  // Qt cannot tell an HDR screen from another: this makes every output
  // report the HDR10 colour space.
  bool hdrOutputs = false;
};

// One Direct3D 11 video processor blit. The pictures are named by the first
// byte of their texture, so a test can tell which of its frames was used.
struct HostVideoBlitRecord {
  UINT outputIndex;
  UINT outputFrame;
  BYTE current;
  std::vector<BYTE> past;
  std::vector<BYTE> future;
  DXGI_FORMAT inputFormat;
  UINT inputWidth;
  UINT inputHeight;
  bool streamColorSpaceSet;
  DXGI_COLOR_SPACE_TYPE streamColorSpace;  // the legacy record is given as its DXGI equivalent
  DXGI_COLOR_SPACE_TYPE outputColorSpace;
  D3D11_VIDEO_PROCESSOR_ROTATION rotation;
};

struct HostBlitRecord {
  GUID processor;
  REFERENCE_TIME targetFrame;
  UINT sampleCount;
  DXVA2_VideoSample current;
  DXVA2_ProcAmpValues procAmp;
  bool secondField;  // the blit showed the later field of an interlaced picture
};

struct HostAdapterJournal {
  std::vector<std::pair<D3DDEVTYPE, DWORD>> deviceAttempts;
  std::vector<DXVA2_VideoDesc> processorDescriptions;
  std::vector<GUID> processorAttempts;
  std::vector<GUID> processorsMade;
  std::vector<HostBlitRecord> blits;
  std::vector<HostVideoBlitRecord> videoBlits;
  std::vector<DXGI_SWAP_CHAIN_DESC1> swapChains;
  std::vector<DXGI_COLOR_SPACE_TYPE> swapChainColorSpaces;
  std::vector<DXGI_HDR_METADATA_HDR10> hdrMetadata;
  UINT presents = 0;
  // Pictures converted for a window to show.
  UINT screenConversions = 0;
};

HostAdapterOffer CurrentHostAdapterOffer();

// Adds to the journal under its lock, while a ScopedHostAdapter lives.
void WriteHostAdapterJournal(const std::function<void(HostAdapterJournal&)>& write);

// Hands out the journal and starts an empty one.
HostAdapterJournal TakeHostAdapterJournal();

// Puts an offer in place for its lifetime, with an empty journal that
// records the calls made meanwhile.
class ScopedHostAdapter {
 public:
  explicit ScopedHostAdapter(HostAdapterOffer offer);
  ~ScopedHostAdapter();
  ScopedHostAdapter(const ScopedHostAdapter&) = delete;
  ScopedHostAdapter& operator=(const ScopedHostAdapter&) = delete;

 private:
  HostAdapterOffer previous_;
};

}  // namespace platform::gfx
