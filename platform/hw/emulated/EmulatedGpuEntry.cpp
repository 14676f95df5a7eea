// The library's entry point, which the product looks up when it loads it.

#include "platform/hw/EmulatedGpuDriver.h"
#include "platform/hw/emulated/EmulatedNvenc.h"
#include "platform/hw/emulated/EmulatedRuntimes.h"

namespace {

// Fills one constant table with the emulated runtimes' functions, in the field order of
// EmulatedGpuDriver, and hands out its address through a single exported function.
constexpr platform::hw::EmulatedGpuDriver kDriver{
    platform::hw::EmulatedCudaFunctions,       platform::hw::EmulatedCuvidFunctions,
    platform::hw::EmulatedNvEncodeEntryPoints, platform::hw::EmulatedNvEncPictureEncoder,
    platform::hw::EmulatedVplFunctions,        platform::hw::EmulatedVplDescription,
    platform::hw::EmulatedSoftVplFunctions,    platform::hw::EmulatedAmfInit,
    platform::hw::EmulatedAmfQueryVersion,
};

}  // namespace

// C linkage keeps the symbol unmangled, so it can be looked up by this plain name.
extern "C" __attribute__((visibility("default"))) const platform::hw::EmulatedGpuDriver* GetEmulatedGpuDriver() {
  return &kDriver;
}
