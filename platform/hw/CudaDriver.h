#pragma once
// The CUDA driver and NVDEC entry points the engines call, as function
// tables in the shape of NVIDIA's loader headers. By default they are the
// driver's own libraries, loaded by soname on first use; on a machine
// without them every table answers as a machine without a device does
// (cuInit gives CUDA_ERROR_NO_DEVICE). While the test switch is set, the
// tables come from the emulated device (EmulatedGpuDriver.h). The tables live for the rest of the process; any thread.

#include <ffnvcodec/dynlink_cuda.h>
#include <ffnvcodec/dynlink_cuviddec.h>
#include <ffnvcodec/dynlink_nvcuvid.h>

#include "platform/gfx/D3D11.h"

// The function tables of NVIDIA's loader headers.
struct CudaFunctions;
struct CuvidFunctions;

namespace platform::hw {

// CUDA results the callers tell apart.
constexpr CUresult kCudaErrorOutOfMemory = static_cast<CUresult>(2);
constexpr CUresult kCudaErrorNotInitialized = static_cast<CUresult>(3);
constexpr CUresult kCudaErrorInvalidValue = static_cast<CUresult>(1);
constexpr CUresult kCudaErrorNoDevice = static_cast<CUresult>(100);
constexpr CUresult kCudaErrorNotSupported = static_cast<CUresult>(801);

// Output surface formats, with the two 4:2:2 ones newer than the loader
// headers' list; plain numbers, since their enumeration cannot hold those.
enum SurfaceFormat : int {
  kSurfaceFormatNV12 = 0,
  kSurfaceFormatP016 = 1,
  kSurfaceFormatYUV444 = 2,
  kSurfaceFormatYUV444_16Bit = 3,
  kSurfaceFormatNV16 = 4,
  kSurfaceFormatP216 = 5,
};

// The output format field of a decoder's creation record.
SurfaceFormat OutputFormatOf(const CUVIDDECODECREATEINFO& info);
void SetOutputFormat(CUVIDDECODECREATEINFO& info, SurfaceFormat format);

struct CudaDriver {
  const CudaFunctions* cuda;
  const CuvidFunctions* cuvid;
};

// The tables to use now.
CudaDriver CurrentCudaDriver();

// The CUDA devices that serve a Direct3D 11 device. The host device draws
// in process memory, so any CUDA device of the machine serves it: the first
// one, when there is one.
CUresult CudaDevicesOfD3D11Device(const CudaDriver& driver, ID3D11Device* device, unsigned int* count,
                                  CUdevice* devices, unsigned int room);

}  // namespace platform::hw
