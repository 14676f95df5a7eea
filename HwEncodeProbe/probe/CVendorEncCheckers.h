#pragma once
// The NVENC and AMF probes. Their encoders are not built in yet, so they
// find nothing and every answer of those vendors is FALSE.

#include "HwEncodeProbe/probe/CEncCheckerCache.h"

class CNvEncChecker final : public CEncCheckerCache {
 public:
  enum Slot : std::size_t { H264, Hevc, Av1, SlotCount };
  CNvEncChecker() : CEncCheckerCache(SlotCount) {}
  void Probe() override {}
};

class CVceEncChecker final : public CEncCheckerCache {
 public:
  enum Slot : std::size_t { H264, Hevc, Av1, SlotCount };
  CVceEncChecker() : CEncCheckerCache(SlotCount) {}
  void Probe() override {}
};
