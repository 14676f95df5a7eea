/*
 * Settles which encode device a preset's video gets and returns a copy of the preset set to it.
 * AllowedEncoders first clears what the product does not permit; ApplyHardwareEncoder then reads
 * the preset's video record, asks ChooseEncodeDevice and copies the preset with the answer.
 * Callers must tell two results apart: the same preset means there was nothing to choose, null
 * means it must not be offered.
 */
#include "JovExEncode/exportpage/HardwareEncoder.h"

#include "JovExEncode/presetobject/ITeskJovEncoderSetting.h"
#include "RovaFileReader.h"
#include "TeskEncodeParam.h"

namespace {

bool HevcAvailable(INT device, const HardwareEncoders& hardware) {
  return (device == 1 && hardware.qsvHevc) || (device == 2 && hardware.nvencHevc) || (device == 3 && hardware.vceHevc);
}

bool H264Available(INT device, const HardwareEncoders& hardware) {
  return (device == 1 && hardware.qsvH264) || (device == 2 && hardware.nvencH264) || (device == 3 && hardware.vceH264);
}

// The video code decides how the record is read, so the two must belong together: H.264 has its
// own structure, the other formats let in here share one.
INT CurrentDevice(UINT videoCode, const void* record) {
  if (videoCode == RovaVideo_H264) return static_cast<const TeskAvcEncodeParam*>(record)->EncodeDevice;
  return static_cast<const TeskVideoEncodeParam*>(record)->EncodeDevice;
}

}  // namespace

HardwareEncoders AllowedEncoders(HardwareEncoders probed, bool quickSyncFeature, bool nvencFeature, bool vceFeature) {
  if (!quickSyncFeature) probed.qsvH264 = probed.qsvHevc = false;
  if (!nvencFeature) probed.nvencH264 = probed.nvencHevc = false;
  if (!vceFeature) probed.vceH264 = probed.vceHevc = false;
  return probed;
}

std::optional<INT> ChooseEncodeDevice(UINT videoCode, INT current, INT h264Encoder, INT hevcEncoder,
                                      const HardwareEncoders& hardware) {
  switch (videoCode) {
    case RovaVideo_Mpeg:
      return hardware.qsvH264 ? h264Encoder : 0;
    case RovaVideo_H264:
      if (h264Encoder >= 1 && h264Encoder <= 3 && !H264Available(h264Encoder, hardware)) return 0;
      return h264Encoder;
    case RovaVideo_Hevc: {
      INT device = hevcEncoder;
      // Only an open setting searches for a device. A named one is not replaced: with NVENC alone,
      // setting 0 gives 2, but setting 1 gives none.
      if (device == 0) device = hardware.qsvHevc ? 1 : hardware.nvencHevc ? 2 : hardware.vceHevc ? 3 : 0;
      if (device == 0 || (device >= 1 && device <= 3 && !HevcAvailable(device, hardware))) return std::nullopt;
      return device;
    }
    default:
      return current;
  }
}

platform::ComPtr<ITeskDBEncoderSetting> ApplyHardwareEncoder(ITeskDBEncoderSetting& preset, INT h264Encoder,
                                                             INT hevcEncoder, const HardwareEncoders& hardware) {
  platform::ComPtr<ITeskDBEncoderSetting> offered(&preset);
  INT code = 0;
  void* record = nullptr;
  if (FAILED(preset.GetVideoEncodeParam(&code, &record)) || !record) return offered;
  const auto videoCode = static_cast<UINT>(code);
  if (videoCode != RovaVideo_Mpeg && videoCode != RovaVideo_H264 && videoCode != RovaVideo_Hevc) return offered;
  const std::optional<INT> device =
      ChooseEncodeDevice(videoCode, CurrentDevice(videoCode, record), h264Encoder, hevcEncoder, hardware);
  if (!device) return nullptr;
  // The device is set on a copy, so the enumerated preset stays unchanged. A preset that lacks
  // this interface cannot be copied and is withheld.
  const auto own = platform::QueryAs<ITeskJovEncoderSetting>(&preset);
  platform::ComPtr<ITeskDBEncoderSetting> copy;
  if (!own || FAILED(own->CopyWithEncodeDevice(*device, copy.ReleaseAndGetAddressOf()))) return nullptr;
  return copy;
}
