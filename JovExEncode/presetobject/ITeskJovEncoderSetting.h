#pragma once
// The encode exporter's own face of the presets it reads from its preset
// files: the file a preset came from, by which the exporter's settings list
// the presets (compared without regard to case), and a copy that encodes
// on the device the export page chose for this machine.

#include "TeskDBEncoderSetting.h"
#include "platform/com/Unknown.h"

struct ITeskJovEncoderSetting : IUnknown {
  // The preset file's name without its folder; valid while the preset lives.
  virtual const wchar_t* GetFileName() noexcept = 0;
  // A new preset, the same but for the encode device of its H.264, HEVC or
  // MPEG-2 video record (0 software, 1 Quick Sync, 2 NVENC, 3 AMF).
  // E_INVALIDARG for a preset with another video format or none.
  [[nodiscard]] virtual HRESULT CopyWithEncodeDevice(INT device, ITeskDBEncoderSetting** out) noexcept = 0;

 protected:
  ~ITeskJovEncoderSetting() = default;
};
PLATFORM_INTERFACE_ID(ITeskJovEncoderSetting, "D5936C38-D15C-4D84-B7C9-E7480053B6CC");
