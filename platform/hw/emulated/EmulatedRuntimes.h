#pragma once
// The emulated runtimes' entry points and tables, which the library's
// EmulatedGpuDriver hands out.

#include <cstdint>

#include "platform/hw/Amf.h"
#include "platform/hw/Vpl.h"

struct CudaFunctions;
struct CuvidFunctions;

namespace platform::hw {

const CudaFunctions* EmulatedCudaFunctions();
const CuvidFunctions* EmulatedCuvidFunctions();

const VplFunctions& EmulatedVplFunctions();
// What the emulated runtime lists of itself: hardware, with the soft
// implementation's encoders.
const mfxImplDescription& EmulatedVplDescription();
// The soft implementation's sessions, showing the faults a test set
// (SoftVplFaults in EmulatedGpu.h).
const VplFunctions& EmulatedSoftVplFunctions();

AmfResult EmulatedAmfInit(std::uint64_t version, void** factory);
AmfResult EmulatedAmfQueryVersion(std::uint64_t* version);

}  // namespace platform::hw
