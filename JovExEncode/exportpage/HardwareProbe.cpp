#include "JovExEncode/exportpage/HardwareProbe.h"

#include "platform/win/Module.h"

namespace {

using ProbeFunction = BOOL (*)();

bool Ask(const platform::Module& probe, const char* name) {
  const auto function = probe.Export<ProbeFunction>(name);
  return function && function() != FALSE;
}

}  // namespace

HardwareEncoders ProbeHardwareEncoders() {
  platform::Module probe;
  if (FAILED(probe.Load(L"HwEncodeProbe.so"))) return {};
  return {Ask(probe, "CanUseQsvHardwareH264"),    Ask(probe, "CanUseNvEncHardwareH264"),
          Ask(probe, "CanUseVceEncHardwareH264"), Ask(probe, "CanUseQsvHardwareHEVC"),
          Ask(probe, "CanUseNvEncHardwareHEVC"),  Ask(probe, "CanUseVceEncHardwareHEVC")};
}
