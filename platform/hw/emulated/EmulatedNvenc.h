#pragma once
// The emulated NVENC runtime (under the test switch of
// EmulatedGpuDriver.h): the two entry points and a function list whose
// sessions answer capabilities from EmulatedNvencSettings, and whose
// encoders run libavcodec's software encoders (libx264, libx265,
// libsvtav1). Any thread; one thread at a time per session.

#include "platform/hw/NvEncodeApi.h"
#include "platform/hw/NvEncoder.h"

namespace platform::hw {

NvEncodeEntryPoints EmulatedNvEncodeEntryPoints();

// The encoding half of an emulated session; null for any other handle.
NvEncPictureEncoder* EmulatedNvEncPictureEncoder(void* session);

}  // namespace platform::hw
