#pragma once
// Whether Quick Sync decodes MPEG-2, H.264 and HEVC: each check opens a
// session of its own and asks the decoder about a 1080p stream. Runs on
// its caller's thread.

#include "common/log/RovaLog.h"
#include "platform/hw/Vpl.h"

class CQSVDecChecker {
 public:
  explicit CQSVDecChecker(IRovaLogger* logger) : log_(logger) {}

  // S_OK when the decoder takes the stream, a corrected one included.
  [[nodiscard]] HRESULT CheckMpeg2Decode();
  [[nodiscard]] HRESULT CheckH264Decode();
  [[nodiscard]] HRESULT CheckHevcDecode();

 private:
  [[nodiscard]] HRESULT Check(mfxU32 codec, mfxU16 profile, mfxU16 level, const wchar_t* name);

  const CRovaLog log_;
};
