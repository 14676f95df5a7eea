/*
 * Maps the fields of an encode record to NVENC values, with a fallback for values outside the
 * tables, so no lookup here reports an error. In the codec switches AV1 is the default branch.
 * Each codec numbers its levels differently, and NvEncLevelLogValue turns the results of
 * NvEncLevelOf back into one readable form.
 */
#include "TeskEncEngine/nvenc/NvEncSettingsTables.h"

#include <algorithm>
#include <iterator>

#include "TeskEncodeResult.h"

namespace {

constexpr INT kAvcLevels[] = {9, 10, 11, 12, 13, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 52, 60, 61, 62};
constexpr INT kHevcLevels[] = {10, 20, 21, 30, 31, 40, 41, 50, 51, 52, 60, 61, 62};

template <std::size_t N>
bool Listed(const INT (&levels)[N], INT level) {
  return std::find(std::begin(levels), std::end(levels), level) != std::end(levels);
}

}  // namespace

const GUID& NvEncCodecGuid(NvEncCodec codec) {
  switch (codec) {
    case NvEncCodec::Avc:
      return NV_ENC_CODEC_H264_GUID;
    case NvEncCodec::Hevc:
      return NV_ENC_CODEC_HEVC_GUID;
    default:
      return platform::hw::kNvEncCodecAv1Guid;
  }
}

const GUID& NvEncPresetOf(NvEncCodec codec, INT encodeQuality) {
  // Indexed by EncodeQuality - 1, from the slowest preset P7 to the fastest P1. AVC gives
  // qualities 5 and 6 the same P2, the other codecs give 2 and 3 the same P6.
  static const GUID* const kAvc[] = {&NV_ENC_PRESET_P7_GUID, &NV_ENC_PRESET_P5_GUID, &NV_ENC_PRESET_P4_GUID,
                                     &NV_ENC_PRESET_P3_GUID, &NV_ENC_PRESET_P2_GUID, &NV_ENC_PRESET_P2_GUID,
                                     &NV_ENC_PRESET_P1_GUID};
  static const GUID* const kOthers[] = {&NV_ENC_PRESET_P7_GUID, &NV_ENC_PRESET_P6_GUID, &NV_ENC_PRESET_P6_GUID,
                                        &NV_ENC_PRESET_P5_GUID, &NV_ENC_PRESET_P4_GUID, &NV_ENC_PRESET_P3_GUID,
                                        &NV_ENC_PRESET_P1_GUID};
  const bool avc = codec == NvEncCodec::Avc;
  // Keeps the index inside the tables; the fallback equals quality 4 of either table.
  if (encodeQuality < 1 || encodeQuality > 7) return avc ? NV_ENC_PRESET_P3_GUID : NV_ENC_PRESET_P5_GUID;
  const auto index = static_cast<std::size_t>(encodeQuality - 1);
  return avc ? *kAvc[index] : *kOthers[index];
}

NvEncProfileChoice NvEncProfileOf(NvEncCodec codec, INT profile) {
  switch (codec) {
    case NvEncCodec::Avc:
      if (profile == 2) return {NV_ENC_H264_PROFILE_BASELINE_GUID, L"Baseline"};
      if (profile == 3) return {NV_ENC_H264_PROFILE_MAIN_GUID, L"Main"};
      return {NV_ENC_H264_PROFILE_HIGH_GUID, L"High"};
    case NvEncCodec::Hevc:
      if (profile == 6) return {NV_ENC_HEVC_PROFILE_MAIN10_GUID, L"Main 10"};
      if (profile == 14) return {platform::hw::kNvEncHevcProfileRangeExtGuid, L"Main 4:2:2 10"};
      return {NV_ENC_HEVC_PROFILE_MAIN_GUID, L"Main"};
    default:
      return {platform::hw::kNvEncAv1ProfileMainGuid, L"Main"};
  }
}

std::uint32_t NvEncLevelOf(NvEncCodec codec, INT level) {
  switch (codec) {
    case NvEncCodec::Avc:
      // The record holds ten times the level, so 41 is level 4.1 and passes unchanged; an unlisted
      // value becomes 0.
      return Listed(kAvcLevels, level) ? static_cast<std::uint32_t>(level) : 0u;
    case NvEncCodec::Hevc:
      // HEVC levels count in thirtieths: 41 becomes 123, and 123 / 30.0 is logged as 4.1.
      return Listed(kHevcLevels, level) ? static_cast<std::uint32_t>(level * 3) : 0u;
    default: {
      const INT major = level / 10;
      const INT minor = level % 10;
      if (major < 2 || major > 6 || minor > 3) return platform::hw::kNvEncLevelAv1Autoselect;
      // Four minor steps for each major level, counted from 2.0: 41 gives (4 - 2) * 4 + 1 = 9, and
      // 63 gives 19.
      return static_cast<std::uint32_t>((major - 2) * 4 + minor);
    }
  }
}

double NvEncLevelLogValue(NvEncCodec codec, std::uint32_t nvencLevel) {
  switch (codec) {
    case NvEncCodec::Avc:
      return nvencLevel / 10.0;
    case NvEncCodec::Hevc:
      return nvencLevel / 30.0;
    default:
      if (nvencLevel >= platform::hw::kNvEncLevelAv1Autoselect) return 0.0;
      // The first division is a whole-number one: 9 gives 2 + 2 + 1 / 10.0 = 4.1.
      return 2 + nvencLevel / 4 + (nvencLevel % 4) / 10.0;
  }
}

HRESULT NvEncInitFailure(NVENCSTATUS status) {
  if (status == platform::hw::kNvEncOutOfMemory) return TESK_E_NVENC_MEMORY;
  if (status == platform::hw::kNvEncUnsupportedParam) return TESK_E_NVENC_PARAMETER;
  return TESK_E_NVENC_INIT;
}
