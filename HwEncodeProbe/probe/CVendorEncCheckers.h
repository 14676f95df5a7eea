#pragma once
// The NVENC and AMF probes, each over the checker of its own library: NVENC
// asks one session of its runtime, AMF the runtime's encoder components.

#include "HwEncodeProbe/amf/CVceEncChecker.h"
#include "HwEncodeProbe/nvenc/CNvEncChecker.h"
#include "HwEncodeProbe/probe/CEncCheckerCache.h"

static_assert(sizeof(NvEncCapsRecord) == sizeof(HW_ENCODER_CAPS));
static_assert(sizeof(VceEncCapsRecord) == sizeof(HW_ENCODER_CAPS));

class CNvEncCheckerCache final : public CEncCheckerCache {
 public:
  enum Slot : std::size_t { H264, Hevc, Av1, SlotCount };
  CNvEncCheckerCache() : CEncCheckerCache(SlotCount) {}
  // The session ends with the probe: a process-wide cache would otherwise
  // hold it until exit, past the runtime's own teardown.
  void Probe() override {
    CNvEncChecker checker;
    (void)checker.Init();  // what the checker's records hold is the answer
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
      const auto codec = static_cast<NvEncProbeCodec>(slot);
      if (checker.Has(codec)) (void)checker.CopyCaps(codec, &Create(slot));
    }
  }
};

class CVceEncCheckerCache final : public CEncCheckerCache {
 public:
  enum Slot : std::size_t { H264, Hevc, Av1, SlotCount };
  CVceEncCheckerCache() : CEncCheckerCache(SlotCount) {}
  void Probe() override {
    CVceEncChecker checker;
    (void)checker.Probe();  // what the checker's records hold is the answer
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
      const auto codec = static_cast<VceEncProbeCodec>(slot);
      if (checker.Has(codec)) (void)checker.CopyCaps(codec, &Create(slot));
    }
  }
};
