#pragma once
// The machine's display adapters as the decoder capability check sees
// them: the PCI vendor of each DRM card. The emulated GPU (EmulatedGpuDriver.h)
// adds an NVIDIA adapter while it is switched on. Any thread.

#include <string>
#include <vector>

#include "platform/win/Types.h"

namespace platform::hw {

constexpr UINT kNvidiaVendorId = 0x10de;

struct GpuAdapter {
  std::wstring description;
  UINT vendorId;
};

std::vector<GpuAdapter> EnumerateGpuAdapters();

}  // namespace platform::hw
