/*
 * Loads the CUDA runtime dynamically, so the program has no link-time dependency on it, and counts
 * its devices.
 */
#include "HwEncodeProbe/probe/CudaRuntime.h"

#include <dlfcn.h>

namespace {

constexpr const char* kCudaRuntimeSoname = "libcudart.so.12";

}  // namespace

bool CudaRuntimeHasDevice() {
  void* library = dlopen(kCudaRuntimeSoname, RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  using DeviceCount = int (*)(int*);
  const auto count = reinterpret_cast<DeviceCount>(dlsym(library, "cudaGetDeviceCount"));
  int devices = 0;
  // The count is trusted only when the call returns 0.
  const bool found = count && count(&devices) == 0 && devices >= 1;
  dlclose(library);
  return found;
}
