#pragma once
// The NVENC and AMF probes. NVENC asks one session of its runtime through
// the checker of its own library; the AMF encoders are not built in yet, so
// that probe finds nothing and every AMF answer is FALSE.

#include "HwEncodeProbe/nvenc/CNvEncChecker.h"
#include "HwEncodeProbe/probe/CEncCheckerCache.h"

static_assert(sizeof(NvEncCapsRecord) == sizeof(HW_ENCODER_CAPS));

class CNvEncCheckerCache final : public CEncCheckerCache {
 public:
  enum Slot : std::size_t { H264, Hevc, Av1, SlotCount };
  CNvEncCheckerCache() : CEncCheckerCache(SlotCount) {}
  // The session ends with the probe: a process-wide cache would otherwise
  // hold it until exit, past the runtime's own teardown.
  void Probe() override {
    CNvEncChecker checker;
    checker.Init();  // what the checker's records hold is the answer
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
      const auto codec = static_cast<NvEncProbeCodec>(slot);
      if (checker.Has(codec)) checker.CopyCaps(codec, &Create(slot));
    }
  }
};

class CVceEncChecker final : public CEncCheckerCache {
 public:
  enum Slot : std::size_t { H264, Hevc, Av1, SlotCount };
  CVceEncChecker() : CEncCheckerCache(SlotCount) {}
  void Probe() override {}
};
