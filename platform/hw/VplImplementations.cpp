/*
 * Joins up to three sources into one index range: the active emulated GPU, the runtimes counted by
 * the constructor, then the soft implementation. With two runtimes and no emulated GPU, 0 and 1
 * are runtimes, 2 is the soft one and 3 answers MFX_ERR_NOT_FOUND. Only descriptions from the
 * loader go back to it, so Release tells the others apart by address.
 */
#include "platform/hw/VplImplementations.h"

#include "platform/hw/EmulatedGpuDriver.h"
#include "platform/hw/SoftVpl.h"

namespace platform::hw {

namespace {

// The loader of the machine's runtimes: only with an Intel GPU that the
// session calls could open (the legacy runtime answers without one).
bool RuntimesWorthLoading() {
  mfxInitParam parameters{};
  parameters.Implementation = MFX_IMPL_HARDWARE;
  mfxSession session = nullptr;
  if (EmulatedGpuSwitchedOn() || CurrentVplFunctions().InitEx(parameters, &session) != MFX_ERR_NONE) return false;
  CurrentVplFunctions().Close(session);
  return true;
}

}  // namespace

VplImplementations::VplImplementations() {
  // Leaving here keeps loaded_ at its initial true, so the soft implementation is still listed;
  // only a failed MFXLoad turns it false.
  if (!RuntimesWorthLoading()) return;
  loader_ = MFXLoad();
  loaded_ = loader_ != nullptr;
  if (!loader_) return;
  mfxHDL description = nullptr;
  // Any status but MFX_ERR_NONE ends the count, which then stays fixed for the life of the list.
  while (MFXEnumImplementations(loader_, runtimeCount_, MFX_IMPLCAPS_IMPLDESCSTRUCTURE, &description) == MFX_ERR_NONE) {
    MFXDispReleaseImplDescription(loader_, description);
    ++runtimeCount_;
  }
}

VplImplementations::~VplImplementations() {
  if (loader_) MFXUnload(loader_);
}

mfxStatus VplImplementations::Enumerate(mfxU32 index, const mfxImplDescription** out) {
  if (!out) return MFX_ERR_NULL_PTR;
  if (!loaded_) return MFX_ERR_NOT_INITIALIZED;
  if (const EmulatedGpuDriver* emulated = ActiveEmulatedGpuDriver()) {
    if (index == 0) {
      *out = emulatedDescription_ = &emulated->vplDescription();
      return MFX_ERR_NONE;
    }
    // Takes the emulated entry out of the index, so the caller's 1 becomes runtime 0.
    --index;
  }
  if (index < runtimeCount_) {
    mfxHDL description = nullptr;
    const mfxStatus status = MFXEnumImplementations(loader_, index, MFX_IMPLCAPS_IMPLDESCSTRUCTURE, &description);
    *out = static_cast<const mfxImplDescription*>(description);
    return status;
  }
  if (index != runtimeCount_) return MFX_ERR_NOT_FOUND;
  *out = &SoftVplDescription();
  return MFX_ERR_NONE;
}

void VplImplementations::Release(const mfxImplDescription* description) {
  if (!description || description == &SoftVplDescription() || description == emulatedDescription_) return;
  MFXDispReleaseImplDescription(loader_, const_cast<mfxImplDescription*>(description));
}

}  // namespace platform::hw
