#include "platform/hw/CudaDriver.h"

#include <cstring>

#include "platform/hw/EmulatedGpuDriver.h"
#include "platform/hw/NvidiaLoader.h"

namespace platform::hw {

namespace {

CUresult CUDAAPI NoDevice(unsigned int) { return kCudaErrorNoDevice; }

struct MissingDriver {
  CudaFunctions cuda{};
  CuvidFunctions cuvid{};
  MissingDriver() { cuda.cuInit = NoDevice; }
};

struct LoadedDriver {
  CudaFunctions* cuda = nullptr;
  CuvidFunctions* cuvid = nullptr;

  LoadedDriver() {
    // Both tables or neither: if the second load fails, the first is released too, and freeing
    // resets both pointers to null.
    if (cuda_load_functions(&cuda, nullptr) != 0 || cuvid_load_functions(&cuvid, nullptr) != 0) {
      cuvid_free_functions(&cuvid);
      cuda_free_functions(&cuda);
    }
  }
};

CudaDriver MachineDriver() {
  // Loaded once and kept: objects made by the driver may live until exit.
  static const LoadedDriver loaded;
  static const MissingDriver missing;
  if (loaded.cuda && loaded.cuvid) return {loaded.cuda, loaded.cuvid};
  return {&missing.cuda, &missing.cuvid};
}

}  // namespace

static_assert(sizeof(cudaVideoSurfaceFormat) == sizeof(SurfaceFormat));

SurfaceFormat OutputFormatOf(const CUVIDDECODECREATEINFO& info) {
  SurfaceFormat format;
  // Copies the raw bits, so 5 (P216) survives although the field's own enumeration has no such
  // value.
  std::memcpy(&format, &info.OutputFormat, sizeof format);
  return format;
}

void SetOutputFormat(CUVIDDECODECREATEINFO& info, SurfaceFormat format) {
  std::memcpy(&info.OutputFormat, &format, sizeof format);
}

CudaDriver CurrentCudaDriver() {
  if (const EmulatedGpuDriver* emulated = ActiveEmulatedGpuDriver())
    return {emulated->cudaFunctions(), emulated->cuvidFunctions()};
  return MachineDriver();
}

CUresult CudaDevicesOfD3D11Device(const CudaDriver& driver, ID3D11Device* device, unsigned int* count,
                                  CUdevice* devices, unsigned int room) {
  // Room for one entry is enough, since at most one device is written; count stays untouched on
  // failure.
  if (!device || !count || !devices || room == 0) return kCudaErrorInvalidValue;
  int available = 0;
  CUresult result = driver.cuda->cuDeviceGetCount(&available);
  if (result != CUDA_SUCCESS) return result;
  if (available <= 0) return kCudaErrorNoDevice;
  if ((result = driver.cuda->cuDeviceGet(&devices[0], 0)) != CUDA_SUCCESS) return result;
  *count = 1;
  return CUDA_SUCCESS;
}

}  // namespace platform::hw
