#pragma once
// The Quick Sync probe: per codec (MPEG-2, VP9, H.264, HEVC, AV1, in that
// order, each with its own hardware session) a base query of a typical
// 1080p stream; a passing one (warnings included) makes the codec's record,
// whose flags come from one query per feature where only a clean pass
// counts. No frame is encoded. The soft implementation is never asked.

#include "HwEncodeProbe/probe/CEncCheckerCache.h"
#include "platform/com/Result.h"
#include "platform/hw/Vpl.h"

class CQsvEncChecker final : public CEncCheckerCache {
 public:
  enum Slot : std::size_t { Mpeg2, Vp9, H264, Hevc, Av1, SlotCount };

  CQsvEncChecker() : CEncCheckerCache(SlotCount) {}

  void Probe() override;

 private:
  struct Codec {
    Slot slot;
    mfxU32 codecId;
    mfxU16 baseProfile;
    mfxU16 baseLevel;
    mfxU16 featureProfile;
    INT cabac;
    mfxU16 yuv422Profile;  // 0: no 4:2:2 query
  };

  // S_OK when the base query passed, else E_FAIL.
  [[nodiscard]] HRESULT ProbeCodec(const Codec& codec);
  [[nodiscard]] HRESULT ProbeMpeg2();
  [[nodiscard]] HRESULT ProbeVp9();
  [[nodiscard]] HRESULT ProbeH264();
  [[nodiscard]] HRESULT ProbeHevc();
  [[nodiscard]] HRESULT ProbeAv1();
  [[nodiscard]] static HRESULT OpenSession(platform::hw::VplSession& session);
};
