#pragma once
// The emulated AMF runtime's encoder components: their capabilities and
// properties as EmulatedAmfSettings describes them, and H.264 and HEVC
// encoding over libx264 and libx265 from host surfaces. Submission and
// output may come from two threads.

#include <memory>

#include "platform/hw/Amf.h"

namespace platform::hw {

// Null for a name that is no encoder component of the emulated runtime.
std::unique_ptr<AmfComponent> MakeEmulatedAmfEncoder(const wchar_t* name);
// A host-memory NV12 or P010 surface; null for another format or size.
std::shared_ptr<AmfSurface> MakeEmulatedAmfHostSurface(AmfSurfaceFormat format, int width, int height);

}  // namespace platform::hw
