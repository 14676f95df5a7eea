// The soft implementation as the emulated GPU serves it: the same sessions,
// whose synchronisation, parameter query and encode calls first show the
// faults a test set.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/hw/emulated/EmulatedGpu.h"
#include "platform/hw/emulated/EmulatedRuntimes.h"

namespace platform::hw {

namespace {

// Guards faults, which a test may replace while sessions run on other threads. The lock is not
// recursive, so code holding it must not call GetSoftVplFaults.
std::mutex faultsMutex;
SoftVplFaults faults;

// Takes one of the NOT_ENOUGH_BUFFER answers a test asked for.
bool TakeNotEnoughBufferAnswer() {
  // Test and decrement share one lock, so a count of 2 yields exactly two such answers even with
  // several threads encoding.
  std::lock_guard<std::mutex> hold(faultsMutex);
  if (faults.notEnoughBufferAnswers <= 0) return false;
  --faults.notEnoughBufferAnswers;
  return true;
}

mfxStatus SyncOperation(mfxSession session, mfxSyncPoint point, mfxU32 waitMs) {
  if (!session || !point) return MFX_ERR_NULL_PTR;
  const SoftVplFaults now = GetSoftVplFaults();
  // With a delay of 50 ms, a wait of 20 sleeps 20 and reports the work as still running; a wait of
  // 100 sleeps 50 and goes on to the checks below.
  if (now.syncDelayMs > 0) {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::min<std::uint64_t>(static_cast<std::uint64_t>(now.syncDelayMs), waitMs)));
    if (static_cast<std::uint64_t>(now.syncDelayMs) > waitMs) return MFX_WRN_IN_EXECUTION;
  }
  if (now.syncTimesOut) return MFX_WRN_IN_EXECUTION;
  if (now.syncStatus != MFX_ERR_NONE) return now.syncStatus;
  return SoftVplFunctions().SyncOperation(session, point, waitMs);
}

mfxStatus GetVideoParam(mfxSession session, mfxVideoParam* parameters) {
  if (!session) return MFX_ERR_INVALID_HANDLE;
  if (GetSoftVplFaults().failGetVideoParam) return MFX_ERR_DEVICE_FAILED;
  return SoftVplFunctions().EncodeGetVideoParam(session, parameters);
}

mfxStatus EncodeFrameAsync(mfxSession session, mfxEncodeCtrl* control, mfxFrameSurface1* surface,
                           mfxBitstream* bitstream, mfxSyncPoint* point) {
  if (!session) return MFX_ERR_INVALID_HANDLE;
  // A set status is returned before the buffer answers are looked at, so it uses none of them up.
  const mfxStatus injected = GetSoftVplFaults().encodeStatus;
  if (injected != MFX_ERR_NONE) return injected;
  if (TakeNotEnoughBufferAnswer()) return MFX_ERR_NOT_ENOUGH_BUFFER;
  return SoftVplFunctions().EncodeFrameAsync(session, control, surface, bitstream, point);
}

// Works on a copy of the table, so the soft implementation's own entries stay as they are.
VplFunctions WithFaults(VplFunctions functions) {
  functions.SyncOperation = SyncOperation;
  functions.EncodeGetVideoParam = GetVideoParam;
  functions.EncodeFrameAsync = EncodeFrameAsync;
  return functions;
}

}  // namespace

SoftVplFaults GetSoftVplFaults() {
  std::lock_guard<std::mutex> hold(faultsMutex);
  return faults;
}

void SetSoftVplFaults(const SoftVplFaults& replacement) {
  std::lock_guard<std::mutex> hold(faultsMutex);
  faults = replacement;
}

const VplFunctions& EmulatedSoftVplFunctions() {
  // Built once, at the first call. The faults are read inside each call, so later changes still
  // take effect.
  static const VplFunctions functions = WithFaults(SoftVplFunctions());
  return functions;
}

}  // namespace platform::hw
