#include "HwEncodeProbe/probe/ProbeCaches.h"

#include <atomic>

#include "HwEncodeProbe/probe/CQsvEncChecker.h"
#include "HwEncodeProbe/probe/CVendorEncCheckers.h"
#include "common/threads/CritSec.h"

namespace {

struct VendorState {
  CCritSec lock;
  std::unique_ptr<CEncCheckerCache> cache;
  std::atomic<int> runs{0};
};

// Declared in this order, destroyed AMF first, then NVENC, then Quick Sync.
VendorState qsv;
VendorState nvEnc;
VendorState vce;

VendorState& StateOf(ProbeVendor vendor) {
  switch (vendor) {
    case ProbeVendor::Qsv:
      return qsv;
    case ProbeVendor::NvEnc:
      return nvEnc;
    default:
      return vce;
  }
}

std::unique_ptr<CEncCheckerCache> MakeCache(ProbeVendor vendor) {
  switch (vendor) {
    case ProbeVendor::Qsv:
      return std::make_unique<CQsvEncChecker>();
    case ProbeVendor::NvEnc:
      return std::make_unique<CNvEncCheckerCache>();
    default:
      return std::make_unique<CVceEncCheckerCache>();
  }
}

}  // namespace

const CEncCheckerCache& VendorCache(ProbeVendor vendor) {
  VendorState& state = StateOf(vendor);
  CAutoLock hold(&state.lock);
  // The cache is kept even when its probe finds nothing, so missing hardware is not probed again
  // at each question.
  if (!state.cache) {
    state.cache = MakeCache(vendor);
    ++state.runs;
    state.cache->Probe();
  }
  // The reference outlives the lock, which works because the cache is neither replaced nor written
  // after its probe.
  return *state.cache;
}

int VendorProbeRuns(ProbeVendor vendor) { return StateOf(vendor).runs.load(); }
