#include "JovExEncode/exportpage/HardwareProbe.h"

#include "platform/win/Module.h"

namespace {

using ProbeFunction = BOOL (*)();

// A function the library does not export counts as a no.
bool Ask(const platform::Module& probe, const char* name) {
  const auto function = probe.Export<ProbeFunction>(name);
  return function && function() != FALSE;
}

}  // namespace

HardwareEncoders ProbeHardwareEncoders() {
  // Loaded once and kept: the library keeps its answers while it is loaded.
  static const platform::Module* const probeLibrary = [] {
    auto* module = new platform::Module();
    // A library that does not load offers no hardware encoder; Load has said why.
    (void)module->Load(L"HwEncodeProbe.so");
    return module;
  }();
  const platform::Module& probe = *probeLibrary;
  if (!probe.IsLoaded()) return {};
  return {Ask(probe, "CanUseQsvHardwareH264"),    Ask(probe, "CanUseNvEncHardwareH264"),
          Ask(probe, "CanUseVceEncHardwareH264"), Ask(probe, "CanUseQsvHardwareHEVC"),
          Ask(probe, "CanUseNvEncHardwareHEVC"),  Ask(probe, "CanUseVceEncHardwareHEVC")};
}
