#pragma once
// The oneVPL implementations an encoder may open, in the shape of libvpl's
// loader (MFXLoad, MFXEnumImplementations, MFXDispReleaseImplDescription,
// MFXUnload): the machine's runtimes through libvpl's loader, only where an
// Intel GPU is present (or the emulated GPU while it is switched on), then
// the soft implementation (SoftVpl.h), listed last. One thread at a time
// per list.

#include <vpl/mfxdispatcher.h>

#include "platform/hw/Vpl.h"

namespace platform::hw {

class VplImplementations {
 public:
  VplImplementations();
  VplImplementations(const VplImplementations&) = delete;
  VplImplementations& operator=(const VplImplementations&) = delete;
  // MFXUnload.
  ~VplImplementations();

  // Whether a loader could be made (MFXLoad answered one).
  bool Loaded() const { return loaded_; }
  // The description at index, MFX_ERR_NOT_FOUND past the last one. Each is
  // handed back with Release.
  mfxStatus Enumerate(mfxU32 index, const mfxImplDescription** out);
  void Release(const mfxImplDescription* description);

 private:
  mfxLoader loader_ = nullptr;
  bool loaded_ = true;
  mfxU32 runtimeCount_ = 0;
  // The emulated GPU's description once listed: not the loader's to release.
  const mfxImplDescription* emulatedDescription_ = nullptr;
};

}  // namespace platform::hw
