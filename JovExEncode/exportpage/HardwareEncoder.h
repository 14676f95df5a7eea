#pragma once
// Which encode device each preset's video uses on this machine: the
// exporter's settings name one, and what the hardware probe reports (and
// the product allows) decides whether it can be used.

#include <optional>

#include "TeskDBEncoderSetting.h"
#include "platform/com/ComPtr.h"

struct HardwareEncoders {
  bool qsvH264 = false;
  bool nvencH264 = false;
  bool vceH264 = false;
  bool qsvHevc = false;
  bool nvencHevc = false;
  bool vceHevc = false;
};

// What the product allows of the probe's answers: feature 29 Quick Sync,
// 30 NVENC, 31 AMD VCE.
HardwareEncoders AllowedEncoders(HardwareEncoders probed, bool quickSyncFeature, bool nvencFeature, bool vceFeature);

// The device for a video format (0 software, 1 Quick Sync, 2 NVENC, 3 AMD
// VCE): H.264 and MPEG-2 fall back to software without their hardware;
// HEVC takes the first available hardware when the setting leaves it open
// and none when there is no such hardware. A format without devices keeps
// current.
std::optional<INT> ChooseEncodeDevice(UINT videoCode, INT current, INT h264Encoder, INT hevcEncoder,
                                      const HardwareEncoders& hardware);

// The preset as offered on this machine: a copy with the chosen device, the
// preset itself when its video has no device, or none when its HEVC
// cannot be encoded here.
platform::ComPtr<ITeskDBEncoderSetting> ApplyHardwareEncoder(ITeskDBEncoderSetting& preset, INT h264Encoder,
                                                             INT hevcEncoder, const HardwareEncoders& hardware);
