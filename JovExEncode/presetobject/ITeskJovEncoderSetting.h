#pragma once
// The encode exporter's own face of the presets it reads from its preset
// files: the file a preset came from, by which the exporter's settings list
// the presets (compared without regard to case).

#include "platform/com/Unknown.h"

struct ITeskJovEncoderSetting : IUnknown {
  // The preset file's name without its folder; valid while the preset lives.
  virtual const wchar_t* GetFileName() = 0;

 protected:
  ~ITeskJovEncoderSetting() = default;
};
PLATFORM_INTERFACE_ID(ITeskJovEncoderSetting, "D5936C38-D15C-4D84-B7C9-E7480053B6CC");
