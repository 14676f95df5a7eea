#pragma once
// Which of the nine vendor and codec pairs this machine decodes in
// hardware: the NVDEC, AMD and Quick Sync probes run once, on the first
// request, under the checker's lock, and their bits are kept for the
// object's life. A probe that fails adds none of its bits.

#include <optional>

#include "RovaReader.h"
#include "common/CritSec.h"
#include "common/RovaLog.h"
#include "platform/com/ComObject.h"

class CDecoderChecker final : public platform::ComObject<IRovaDecoderChecker> {
 public:
  static HRESULT CreateInstance(IRovaDecoderChecker** out, IRovaLogger* logger);

  explicit CDecoderChecker(IRovaLogger* logger) : log_(logger) {}

  // Always S_OK.
  HRESULT GetDecoderCaps(INT* caps) override;

 private:
  bool ProbeNvdec(INT* caps);
  bool ProbeAmd(INT* caps);
  INT ProbeQuickSync();

  const CRovaLog log_;
  CCritSec lock_;
  std::optional<INT> caps_;
};
