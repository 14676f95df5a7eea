#pragma once
// The emulated GPU, a library only test programs have ("EmulatedGpu.so" in
// the program folder): while the variable below is "1", the callers of the
// vendors' interfaces load it as they load a machine's driver and take its
// entry points instead. Every part of a process (the program and the
// libraries it loads) reaches the same loaded copy, so the settings a test
// gives it hold for all of them.

#include <cstdint>

#include "platform/hw/Amf.h"
#include "platform/hw/NvEncodeApi.h"
#include "platform/hw/NvEncoder.h"
#include "platform/hw/Vpl.h"

struct CudaFunctions;
struct CuvidFunctions;

namespace platform::hw {

constexpr const char* kEmulatedGpuVariable = "VYRA_TEST_EMULATED_GPU";
constexpr const wchar_t* kEmulatedGpuModule = L"EmulatedGpu.so";
// The library's one export, answering its EmulatedGpuDriver.
constexpr const char* kEmulatedGpuEntryPoint = "GetEmulatedGpuDriver";

struct EmulatedGpuDriver {
  const CudaFunctions* (*cudaFunctions)();
  const CuvidFunctions* (*cuvidFunctions)();
  NvEncodeEntryPoints (*nvEncodeEntryPoints)();
  // The encoding half of one of its NVENC sessions; null for any other handle.
  NvEncPictureEncoder* (*nvEncPictureEncoder)(void* session);
  const VplFunctions& (*vplFunctions)();
  // What its oneVPL runtime lists of itself.
  const mfxImplDescription& (*vplDescription)();
  // The soft implementation (SoftVpl.h) with the faults the tests give it.
  const VplFunctions& (*softVplFunctions)();
  AmfResult (*amfInit)(std::uint64_t version, void** factory);
  AmfResult (*amfQueryVersion)(std::uint64_t* version);
};

using GetEmulatedGpuDriverFunction = const EmulatedGpuDriver* (*)();

// The emulated GPU while the variable is "1" and the library loads (it is
// loaded once and kept), else null.
const EmulatedGpuDriver* ActiveEmulatedGpuDriver();

inline bool EmulatedGpuSwitchedOn() { return ActiveEmulatedGpuDriver() != nullptr; }

}  // namespace platform::hw
