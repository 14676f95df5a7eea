#include "platform/hw/SoftVpl.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/hw/SoftVplEncoder.h"

namespace platform::hw {

namespace {

std::mutex faultsMutex;
SoftVplFaults faults;

// Takes one of the NOT_ENOUGH_BUFFER answers a test asked for.
bool TakeNotEnoughBufferAnswer() {
#ifdef VYRA_TEST_SETTINGS
  std::lock_guard<std::mutex> hold(faultsMutex);
  if (faults.notEnoughBufferAnswers <= 0) return false;
  --faults.notEnoughBufferAnswers;
  return true;
#else
  return false;
#endif
}

struct Session {
  std::unique_ptr<SoftVplEncoder> encoder;
};

Session* Of(mfxSession session) { return reinterpret_cast<Session*>(session); }

mfxStatus InitEx(mfxInitParam parameters, mfxSession* session) {
  if (!session) return MFX_ERR_NULL_PTR;
  if (MFX_IMPL_BASETYPE(parameters.Implementation) != MFX_IMPL_SOFTWARE) return MFX_ERR_UNSUPPORTED;
  *session = reinterpret_cast<mfxSession>(new Session);
  return MFX_ERR_NONE;
}

mfxStatus Close(mfxSession session) {
  if (!session) return MFX_ERR_INVALID_HANDLE;
  delete Of(session);
  return MFX_ERR_NONE;
}

mfxStatus QueryVersion(mfxSession session, mfxVersion* version) {
  if (!session || !version) return MFX_ERR_NULL_PTR;
  *version = SoftVplDescription().ApiVersion;
  return MFX_ERR_NONE;
}

mfxStatus SyncOperation(mfxSession session, mfxSyncPoint point, mfxU32 waitMs) {
  if (!session || !point) return MFX_ERR_NULL_PTR;
  const SoftVplFaults now = GetSoftVplFaults();
  if (now.syncDelayMs > 0) {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::min<std::uint64_t>(static_cast<std::uint64_t>(now.syncDelayMs), waitMs)));
    if (static_cast<std::uint64_t>(now.syncDelayMs) > waitMs) return MFX_WRN_IN_EXECUTION;
  }
  if (now.syncTimesOut) return MFX_WRN_IN_EXECUTION;
  if (now.syncStatus != MFX_ERR_NONE) return now.syncStatus;
  Session& owner = *Of(session);
  if (!owner.encoder) return MFX_ERR_INVALID_HANDLE;
  return owner.encoder->SyncOperation(point);
}

mfxStatus Query(mfxSession session, mfxVideoParam* in, mfxVideoParam* out) {
  if (!session || !in || !out) return MFX_ERR_NULL_PTR;
  const mfxStatus checked = CheckSoftEncodeParameters(in);
  if (checked != MFX_ERR_NONE) return checked;
  if (in != out) {
    mfxExtBuffer** buffers = out->ExtParam;
    const mfxU16 count = out->NumExtParam;
    *out = *in;
    out->ExtParam = buffers;
    out->NumExtParam = count;
  }
  return MFX_ERR_NONE;
}

mfxStatus QueryIOSurf(mfxSession session, mfxVideoParam* parameters, mfxFrameAllocRequest* request) {
  if (!session || !parameters || !request) return MFX_ERR_NULL_PTR;
  const mfxStatus checked = CheckSoftEncodeParameters(parameters);
  if (checked != MFX_ERR_NONE) return checked;
  // Surfaces are copied at submission, so one per picture in flight serves.
  *request = mfxFrameAllocRequest{};
  request->Info = parameters->mfx.FrameInfo;
  request->Type = MFX_MEMTYPE_FROM_ENCODE | MFX_MEMTYPE_SYSTEM_MEMORY | MFX_MEMTYPE_EXTERNAL_FRAME;
  request->NumFrameMin = 1;
  request->NumFrameSuggested = std::max<mfxU16>(parameters->AsyncDepth, 1);
  return MFX_ERR_NONE;
}

mfxStatus Init(mfxSession session, mfxVideoParam* parameters) {
  if (!session || !parameters) return MFX_ERR_NULL_PTR;
  Session& owner = *Of(session);
  if (owner.encoder) return MFX_ERR_UNDEFINED_BEHAVIOR;
  auto encoder = std::make_unique<SoftVplEncoder>();
  const mfxStatus status = encoder->Init(*parameters);
  if (status != MFX_ERR_NONE) return status;
  owner.encoder = std::move(encoder);
  return MFX_ERR_NONE;
}

mfxStatus EncodeClose(mfxSession session) {
  if (!session) return MFX_ERR_INVALID_HANDLE;
  Session& owner = *Of(session);
  if (!owner.encoder) return MFX_ERR_NOT_INITIALIZED;
  owner.encoder.reset();
  return MFX_ERR_NONE;
}

mfxStatus GetVideoParam(mfxSession session, mfxVideoParam* parameters) {
  if (!session) return MFX_ERR_INVALID_HANDLE;
  if (GetSoftVplFaults().failGetVideoParam) return MFX_ERR_DEVICE_FAILED;
  Session& owner = *Of(session);
  if (!owner.encoder) return MFX_ERR_NOT_INITIALIZED;
  return owner.encoder->GetVideoParam(parameters);
}

mfxStatus EncodeFrameAsync(mfxSession session, mfxEncodeCtrl*, mfxFrameSurface1* surface, mfxBitstream* bitstream,
                           mfxSyncPoint* point) {
  if (!session) return MFX_ERR_INVALID_HANDLE;
  const mfxStatus injected = GetSoftVplFaults().encodeStatus;
  if (injected != MFX_ERR_NONE) return injected;
  if (TakeNotEnoughBufferAnswer()) return MFX_ERR_NOT_ENOUGH_BUFFER;
  Session& owner = *Of(session);
  if (!owner.encoder) return MFX_ERR_NOT_INITIALIZED;
  return owner.encoder->EncodeFrameAsync(surface, bitstream, point);
}

const VplFunctions kFunctions = {
    InitEx,
    Close,
    QueryVersion,
    SyncOperation,
    // The soft implementation decodes nothing.
    [](mfxSession, mfxBitstream*, mfxVideoParam*) { return MFX_ERR_UNSUPPORTED; },
    [](mfxSession, mfxVideoParam*, mfxVideoParam*) { return MFX_ERR_UNSUPPORTED; },
    [](mfxSession, mfxVideoParam*, mfxFrameAllocRequest*) { return MFX_ERR_UNSUPPORTED; },
    [](mfxSession, mfxVideoParam*) { return MFX_ERR_UNSUPPORTED; },
    [](mfxSession) { return MFX_ERR_NOT_INITIALIZED; },
    [](mfxSession, mfxBitstream*, mfxFrameSurface1*, mfxFrameSurface1**, mfxSyncPoint*) {
      return MFX_ERR_NOT_INITIALIZED;
    },
    Query,
    QueryIOSurf,
    Init,
    EncodeClose,
    GetVideoParam,
    EncodeFrameAsync,
};

}  // namespace

SoftVplFaults GetSoftVplFaults() {
#ifdef VYRA_TEST_SETTINGS
  std::lock_guard<std::mutex> hold(faultsMutex);
  return faults;
#else
  return {};
#endif
}

void SetSoftVplFaults(const SoftVplFaults& replacement) {
  std::lock_guard<std::mutex> hold(faultsMutex);
  faults = replacement;
}

const VplFunctions& SoftVplFunctions() { return kFunctions; }

}  // namespace platform::hw
