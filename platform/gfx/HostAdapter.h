#pragma once
// What the host Direct3D 9 adapter and its DXVA2 video processors offer, and
// what they were asked to do. Devices and processors read the offer when
// they are made; tests change it (ScopedHostAdapter) to act as another
// adapter, and read the journal to see the calls made.

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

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
