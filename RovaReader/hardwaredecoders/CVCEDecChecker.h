#pragma once
// Which AMD AMF decoders this machine offers: an AMF context without a
// decoder, in which the MPEG-2, H.264 and HEVC components are tried. Runs
// on its caller's thread; each check loads its own runtime.

#include <memory>

#include "common/log/RovaLog.h"
#include "common/media/CAMFFactoryHelper.h"

class CVCEDecChecker {
 public:
  explicit CVCEDecChecker(IRovaLogger* logger) : log_(logger) {}
  CVCEDecChecker(const CVCEDecChecker&) = delete;
  CVCEDecChecker& operator=(const CVCEDecChecker&) = delete;
  ~CVCEDecChecker() { Terminate(); }

  [[nodiscard]] HRESULT InitAmf();
  // The capability bits of the components that can be made (0x100 MPEG-2,
  // 0x200 H.264, 0x400 HEVC).
  INT DecoderCaps();
  void Terminate();

 private:
  const CRovaLog log_;
  std::unique_ptr<CAMFFactoryHelper> helper_;
  std::unique_ptr<platform::hw::AmfContext> context_;
};
