#pragma once
// Which of the nine vendor and codec pairs this machine decodes in
// hardware: the NVDEC, AMD and Quick Sync probes run once, on the first
// request, under the checker's lock, and their bits are kept for the
// object's life. A probe that fails adds none of its bits.

#include <functional>
#include <optional>

#include "RovaReader.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"

// The vendors' probes: each gives the bits it found, or none when it failed.
struct DecoderProbes {
  std::function<std::optional<INT>()> nvdec;
  std::function<std::optional<INT>()> amd;
  std::function<INT()> quickSync;
};

class CDecoderChecker final : public platform::ComObject<IRovaDecoderChecker> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaDecoderChecker** out, IRovaLogger* logger);

  explicit CDecoderChecker(IRovaLogger* logger) : log_(logger) {}
  // Asks the given probes instead of the machine's drivers.
  CDecoderChecker(IRovaLogger* logger, DecoderProbes probes) : log_(logger), probes_(std::move(probes)) {}

  // Always S_OK.
  HRESULT GetDecoderCaps(INT* caps) noexcept override;

 private:
  DecoderProbes MachineProbes();
  [[nodiscard]] bool ProbeNvdec(INT* caps);
  [[nodiscard]] bool ProbeAmd(INT* caps);
  INT ProbeQuickSync();

  const CRovaLog log_;
  CCritSec lock_;
  std::optional<DecoderProbes> probes_;
  std::optional<INT> caps_;
};
