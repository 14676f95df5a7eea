// The emulated CUDA driver: one device, contexts and streams as plain
// objects, device memory in process memory, and copies that run at once
// (a stream synchronisation has nothing left to wait for).

#include "platform/hw/NvidiaLoader.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/hw/CudaDriver.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "platform/hw/emulated/EmulatedRuntimes.h"

namespace platform::hw {

namespace {

// Memcpy2D treats every other memory type as a device pointer.
constexpr CUmemorytype kHostMemory = static_cast<CUmemorytype>(1);

// Contexts and streams carry no state; their heap addresses merely serve as distinct handles.
struct EmulatedContext {};
struct EmulatedStream {};

// Each thread has its own stack of current contexts, as in CUDA, so a push on one thread is not
// seen by another.
thread_local std::vector<CUcontext> currentContexts;

// Guards settings, including the allocation allowance that is counted down inside it.
std::mutex settingsMutex;
EmulatedNvdecSettings settings;

CUresult CUDAAPI Init(unsigned int) { return CUDA_SUCCESS; }

CUresult CUDAAPI DeviceGetCount(int* count) {
  if (!count) return kCudaErrorInvalidValue;
  *count = 1;
  return CUDA_SUCCESS;
}

CUresult CUDAAPI DeviceGet(CUdevice* device, int ordinal) {
  if (!device || ordinal != 0) return kCudaErrorInvalidValue;
  *device = 0;
  return CUDA_SUCCESS;
}

CUresult CUDAAPI DeviceGetName(char* name, int length, CUdevice device) {
  if (!name || length <= 0 || device != 0) return kCudaErrorInvalidValue;
  // strncpy writes no terminator when it cuts the name, so the last byte is set by hand: a length
  // of 9 yields "Emulated" and the zero.
  std::strncpy(name, "Emulated NVDEC device", static_cast<std::size_t>(length) - 1);
  name[length - 1] = '\0';
  return CUDA_SUCCESS;
}

// The new context is not made current here; only CtxPushCurrent puts one on the calling thread's
// stack.
CUresult CUDAAPI CtxCreate(CUcontext* context, unsigned int, CUdevice device) {
  if (!context || device != 0) return kCudaErrorInvalidValue;
  *context = reinterpret_cast<CUcontext>(new EmulatedContext);
  return CUDA_SUCCESS;
}

// Deletes only the handle. Memory from MemAlloc is not tied to a context and still has to go
// through MemFree.
CUresult CUDAAPI CtxDestroy(CUcontext context) {
  delete reinterpret_cast<EmulatedContext*>(context);
  return CUDA_SUCCESS;
}

CUresult CUDAAPI CtxPushCurrent(CUcontext context) {
  currentContexts.push_back(context);
  return CUDA_SUCCESS;
}

// The out pointer may be null when the caller does not want the popped context; an empty stack is
// an error.
CUresult CUDAAPI CtxPopCurrent(CUcontext* context) {
  if (currentContexts.empty()) return kCudaErrorInvalidValue;
  if (context) *context = currentContexts.back();
  currentContexts.pop_back();
  return CUDA_SUCCESS;
}

CUresult CUDAAPI StreamCreate(CUstream* stream, unsigned int) {
  if (!stream) return kCudaErrorInvalidValue;
  *stream = reinterpret_cast<CUstream>(new EmulatedStream);
  return CUDA_SUCCESS;
}

CUresult CUDAAPI StreamDestroy(CUstream stream) {
  delete reinterpret_cast<EmulatedStream*>(stream);
  return CUDA_SUCCESS;
}

CUresult CUDAAPI StreamSynchronize(CUstream) { return CUDA_SUCCESS; }

CUresult CUDAAPI MemAlloc(CUdeviceptr* pointer, size_t bytes) {
  if (!pointer || bytes == 0) return kCudaErrorInvalidValue;
  // Asked after the argument check, so an invalid request uses up none of the allowance. A spent
  // allowance looks to the caller just like a failed malloc.
  if (!TakeEmulatedDeviceAllocation()) return kCudaErrorOutOfMemory;
  void* memory = std::malloc(bytes);
  if (!memory) return kCudaErrorOutOfMemory;
  *pointer = reinterpret_cast<CUdeviceptr>(memory);
  return CUDA_SUCCESS;
}

CUresult CUDAAPI MemFree(CUdeviceptr pointer) {
  std::free(reinterpret_cast<void*>(pointer));
  return CUDA_SUCCESS;
}

// Device pointers are ordinary process addresses, so all directions between host and device share
// one path. Source and destination must not overlap, because rows are copied with memcpy.
CUresult CUDAAPI Memcpy2D(const CUDA_MEMCPY2D* copy) {
  if (!copy) return kCudaErrorInvalidValue;
  const auto* from = copy->srcMemoryType == kHostMemory ? static_cast<const std::uint8_t*>(copy->srcHost)
                                                        : reinterpret_cast<const std::uint8_t*>(copy->srcDevice);
  auto* to = copy->dstMemoryType == kHostMemory ? static_cast<std::uint8_t*>(copy->dstHost)
                                                : reinterpret_cast<std::uint8_t*>(copy->dstDevice);
  if (!from || !to) return kCudaErrorInvalidValue;
  // Moves to the first byte of each rectangle: row 2 at pitch 256 with 16 bytes of x offset starts
  // at 528. Only WidthInBytes is copied per row, which leaves the destination's row padding
  // untouched.
  from += copy->srcY * copy->srcPitch + copy->srcXInBytes;
  to += copy->dstY * copy->dstPitch + copy->dstXInBytes;
  for (size_t row = 0; row < copy->Height; ++row) {
    std::memcpy(to + row * copy->dstPitch, from + row * copy->srcPitch, copy->WidthInBytes);
  }
  return CUDA_SUCCESS;
}

// The copy has finished on return, so the stream has no part in ordering it.
CUresult CUDAAPI Memcpy2DAsync(const CUDA_MEMCPY2D* copy, CUstream) { return Memcpy2D(copy); }

// Codes without a case get the unknown text and the call still succeeds. The texts are literals,
// so callers never free them. The same function also serves as cuGetErrorString.
CUresult CUDAAPI GetErrorName(CUresult error, const char** text) {
  if (!text) return kCudaErrorInvalidValue;
  switch (static_cast<int>(error)) {
    case 0:
      *text = "CUDA_SUCCESS";
      break;
    case 2:
      *text = "CUDA_ERROR_OUT_OF_MEMORY";
      break;
    case 801:
      *text = "CUDA_ERROR_NOT_SUPPORTED";
      break;
    default:
      *text = "CUDA_ERROR_UNKNOWN";
      break;
  }
  return CUDA_SUCCESS;
}

CudaFunctions MakeFunctions() {
  // Value initialisation leaves any entry not assigned below null instead of indeterminate.
  CudaFunctions functions{};
  functions.cuInit = Init;
  functions.cuDeviceGetCount = DeviceGetCount;
  functions.cuDeviceGet = DeviceGet;
  functions.cuDeviceGetName = DeviceGetName;
  functions.cuCtxCreate = CtxCreate;
  functions.cuCtxDestroy = CtxDestroy;
  functions.cuCtxPushCurrent = CtxPushCurrent;
  functions.cuCtxPopCurrent = CtxPopCurrent;
  functions.cuStreamCreate = StreamCreate;
  functions.cuStreamDestroy = StreamDestroy;
  functions.cuStreamSynchronize = StreamSynchronize;
  functions.cuMemAlloc = MemAlloc;
  functions.cuMemFree = MemFree;
  functions.cuMemcpy2D = Memcpy2D;
  functions.cuMemcpy2DAsync = Memcpy2DAsync;
  functions.cuGetErrorName = GetErrorName;
  functions.cuGetErrorString = GetErrorName;
  return functions;
}

}  // namespace

// Returns a copy made under the lock, so later changes do not alter what the caller holds.
EmulatedNvdecSettings GetEmulatedNvdecSettings() {
  std::lock_guard<std::mutex> hold(settingsMutex);
  return settings;
}

void SetEmulatedNvdecSettings(const EmulatedNvdecSettings& replacement) {
  std::lock_guard<std::mutex> hold(settingsMutex);
  settings = replacement;
}

// A negative count means no limit. With 2, two calls succeed and the third is refused. Testing and
// counting under one lock keeps two threads from taking the same last allocation, and the lowered
// count shows in GetEmulatedNvdecSettings.
bool TakeEmulatedDeviceAllocation() {
  std::lock_guard<std::mutex> hold(settingsMutex);
  if (settings.allocationsLeft == 0) return false;
  if (settings.allocationsLeft > 0) --settings.allocationsLeft;
  return true;
}

// The table is built on the first call, which C++ makes thread-safe for a local static, and the
// pointer stays valid for later callers without being freed.
const CudaFunctions* EmulatedCudaFunctions() {
  static const CudaFunctions functions = MakeFunctions();
  return &functions;
}

}  // namespace platform::hw
