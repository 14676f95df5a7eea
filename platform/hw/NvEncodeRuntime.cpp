#include "platform/hw/NvEncodeApi.h"

#include "platform/hw/EmulatedGpuDriver.h"

namespace platform::hw {

namespace {

struct LoadedRuntime {
  NvencFunctions* functions = nullptr;
  LoadedRuntime() {
    if (nvenc_load_functions(&functions, nullptr) != 0) nvenc_free_functions(&functions);
  }
};

}  // namespace

NvEncodeEntryPoints CurrentNvEncodeEntryPoints() {
  if (const EmulatedGpuDriver* emulated = ActiveEmulatedGpuDriver()) return emulated->nvEncodeEntryPoints();
  // Loaded once and kept: sessions made through it may live until exit.
  static const LoadedRuntime runtime;
  if (!runtime.functions) return {nullptr, nullptr};
  return {runtime.functions->NvEncodeAPIGetMaxSupportedVersion, runtime.functions->NvEncodeAPICreateInstance};
}

bool NvEncodeSessionsTakeD3D11Devices() { return EmulatedGpuSwitchedOn(); }

}  // namespace platform::hw
