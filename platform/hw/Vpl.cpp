#include "platform/hw/Vpl.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/hw/EmulatedGpuDriver.h"

namespace platform::hw {

namespace {

// The legacy runtime that the dispatcher also finds opens a session on a
// machine without an Intel GPU and answers some queries as if one were
// there; a hardware session needs the GPU's render node.
bool IntelRenderNodePresent() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/drm", error)) {
    if (entry.path().filename().string().rfind("renderD", 0) != 0) continue;
    std::ifstream vendorFile(entry.path() / "device" / "vendor");
    std::string vendor;
    vendorFile >> vendor;
    if (vendor == "0x8086") return true;
  }
  return false;
}

mfxStatus InitHardwareSession(mfxInitParam parameters, mfxSession* session) {
  if (!IntelRenderNodePresent()) return MFX_ERR_UNSUPPORTED;
  return MFXInitEx(parameters, session);
}

const VplFunctions kDispatcher = {
    InitHardwareSession,
    MFXClose,
    MFXQueryVersion,
    MFXVideoCORE_SyncOperation,
    MFXVideoDECODE_DecodeHeader,
    MFXVideoDECODE_Query,
    MFXVideoDECODE_QueryIOSurf,
    MFXVideoDECODE_Init,
    MFXVideoDECODE_Close,
    MFXVideoDECODE_DecodeFrameAsync,
    MFXVideoENCODE_Query,
    MFXVideoENCODE_QueryIOSurf,
    MFXVideoENCODE_Init,
    MFXVideoENCODE_Close,
    MFXVideoENCODE_GetVideoParam,
    MFXVideoENCODE_EncodeFrameAsync,
};

}  // namespace

const VplFunctions& CurrentVplFunctions() {
  const EmulatedGpuDriver* emulated = ActiveEmulatedGpuDriver();
  return emulated ? emulated->vplFunctions() : kDispatcher;
}

const VplFunctions& VplFunctionsFor(mfxIMPL implementation) {
  if (MFX_IMPL_BASETYPE(implementation) != MFX_IMPL_SOFTWARE) return CurrentVplFunctions();
  const EmulatedGpuDriver* emulated = ActiveEmulatedGpuDriver();
  return emulated ? emulated->softVplFunctions() : SoftVplFunctions();
}

}  // namespace platform::hw
