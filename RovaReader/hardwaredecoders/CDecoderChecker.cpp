#include "RovaReader/hardwaredecoders/CDecoderChecker.h"

#include "RovaReader/hardwaredecoders/CQSVDecChecker.h"
#include "RovaReader/hardwaredecoders/CVCEDecChecker.h"
#include "platform/com/Boundary.h"
#include "platform/hw/CudaDriver.h"
#include "platform/hw/GpuAdapters.h"
#include "platform/hw/NvidiaLoader.h"
#include "platform/text/Utf.h"

HRESULT CDecoderChecker::CreateInstance(IRovaDecoderChecker** out, IRovaLogger* logger) {
  return platform::CreateComObject<CDecoderChecker>(out, platform::NoInit{}, logger);
}

HRESULT CDecoderChecker::GetDecoderCaps(INT* out) noexcept try {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!caps_) {
    const DecoderProbes probes = probes_ ? *probes_ : MachineProbes();
    // In this order, which the log follows.
    INT caps = probes.nvdec().value_or(0);
    caps |= probes.amd().value_or(0);
    caps |= probes.quickSync();
    caps_ = caps;
  }
  *out = *caps_;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Turns the bool probes into optional ones: bits a probe set before failing are dropped with the
// local found. The functions capture this, so they must not outlive the checker.
DecoderProbes CDecoderChecker::MachineProbes() {
  const auto whole = [this](bool (CDecoderChecker::*probe)(INT*)) {
    return [this, probe]() -> std::optional<INT> {
      INT found = 0;
      if ((this->*probe)(&found)) return found;
      return std::nullopt;
    };
  };
  return {whole(&CDecoderChecker::ProbeNvdec), whole(&CDecoderChecker::ProbeAmd), [this] { return ProbeQuickSync(); }};
}

bool CDecoderChecker::ProbeNvdec(INT* caps) {
  log_.Info(L"CheckNvidiaDevice()");
  bool nvidia = false;
  INT index = 0;
  for (const platform::hw::GpuAdapter& adapter : platform::hw::EnumerateGpuAdapters()) {
    log_.Info(L"adapter : #%d", index++);
    log_.Info(L"  Description : %s", adapter.description.c_str());
    nvidia = nvidia || adapter.vendorId == platform::hw::kNvidiaVendorId;
  }
  if (!nvidia) {
    log_.Info(L"NVIDIA Device could't be found");
    return false;
  }
  // Bound only now: a machine without an NVIDIA adapter never loads them.
  const platform::hw::CudaDriver driver = platform::hw::CurrentCudaDriver();
  log_.Info(L"InitCuda()");
  CUresult result = driver.cuda->cuInit(0);
  if (result != CUDA_SUCCESS) {
    log_.Error(L"cuInit() failed : %d", static_cast<INT>(result));
    return false;
  }
  int count = 0;
  driver.cuda->cuDeviceGetCount(&count);
  if (count < 1) {
    log_.Error(L"cuDeviceGetCount() return 0");
    return false;
  }
  CUdevice device = 0;
  if ((result = driver.cuda->cuDeviceGet(&device, 0)) != CUDA_SUCCESS) {
    log_.Error(L"cuDeviceGet() failed : %d", static_cast<INT>(result));
    return false;
  }
  char name[80] = {};
  if ((result = driver.cuda->cuDeviceGetName(name, sizeof name, device)) != CUDA_SUCCESS) {
    log_.Error(L"cuDeviceGetName() failed : %d", static_cast<INT>(result));
    return false;
  }
  log_.Info(L"cuDeviceGetName() : %s", platform::Utf8ToWide(name).c_str());
  CUcontext context = nullptr;
  if ((result = driver.cuda->cuCtxCreate(&context, 0, device)) != CUDA_SUCCESS) {
    log_.Error(L"cuCtxCreate() failed : %d", static_cast<INT>(result));
    return false;
  }
  log_.Info(L"InitCuda() succeeded");
  struct Entry {
    cudaVideoCodec codec;
    INT bit;
  };
  static constexpr Entry kEntries[] = {{cudaVideoCodec_MPEG2, RovaDecoderCaps_NvdecMpeg2},
                                       {cudaVideoCodec_H264, RovaDecoderCaps_NvdecH264},
                                       {cudaVideoCodec_HEVC, RovaDecoderCaps_NvdecHevc}};
  bool answered = true;
  driver.cuda->cuCtxPushCurrent(context);
  for (const Entry& entry : kEntries) {
    CUVIDDECODECAPS query{};
    query.eCodecType = entry.codec;
    query.eChromaFormat = cudaVideoChromaFormat_420;
    query.nBitDepthMinus8 = 0;
    if ((result = driver.cuvid->cuvidGetDecoderCaps(&query)) != CUDA_SUCCESS) {
      log_.Error(L"cuvidGetDecoderCaps() failed : %d", static_cast<INT>(result));
      answered = false;
      break;
    }
    if (query.bIsSupported) *caps |= entry.bit;
  }
  driver.cuda->cuCtxPopCurrent(nullptr);
  driver.cuda->cuCtxDestroy(context);
  return answered;
}

bool CDecoderChecker::ProbeAmd(INT* caps) {
  CVCEDecChecker checker(log_.Get());
  if (FAILED(checker.InitAmf())) return false;
  *caps = checker.DecoderCaps();
  checker.Terminate();
  return true;
}

INT CDecoderChecker::ProbeQuickSync() {
  CQSVDecChecker checker(log_.Get());
  INT caps = 0;
  if (checker.CheckMpeg2Decode() == S_OK) caps |= RovaDecoderCaps_QuickSyncMpeg2;
  if (checker.CheckH264Decode() == S_OK) caps |= RovaDecoderCaps_QuickSyncH264;
  if (checker.CheckHevcDecode() == S_OK) caps |= RovaDecoderCaps_QuickSyncHevc;
  return caps;
}
