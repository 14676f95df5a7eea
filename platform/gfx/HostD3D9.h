#pragma once
// The host Direct3D 9Ex object and device: surfaces and render-target
// textures in host memory, work done on the calling thread, the back buffer
// presented into the present target of the device window
// (PresentTarget.h). What the adapter offers comes from HostAdapter.h.

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/HostAdapter.h"

// The device's capabilities, reachable by the video service made on it.
struct IHostDevice9 : IUnknown {
  virtual const D3DCAPS9& Caps() noexcept = 0;

 protected:
  ~IHostDevice9() = default;
};
PLATFORM_INTERFACE_ID(IHostDevice9, "2E7C5B90-3A41-4F8D-9C26-5D1B7E0A4F33");
