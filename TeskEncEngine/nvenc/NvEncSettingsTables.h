#pragma once
// The tables that turn an encode parameter record into NVENC choices: the
// preset by EncodeQuality, the profile and its log name, the level value
// and how the log shows it, and the result an initialisation failure
// answers.

#include "platform/hw/NvEncodeApi.h"
#include "platform/win/Types.h"

enum class NvEncCodec { Avc, Hevc, Av1 };

const GUID& NvEncCodecGuid(NvEncCodec codec);
const GUID& NvEncPresetOf(NvEncCodec codec, INT encodeQuality);

struct NvEncProfileChoice {
  GUID guid;
  const wchar_t* name;
};
NvEncProfileChoice NvEncProfileOf(NvEncCodec codec, INT profile);

// The codec configuration's level: 0 (H.264, HEVC) or
// kNvEncLevelAv1Autoselect (AV1) lets the encoder choose.
std::uint32_t NvEncLevelOf(NvEncCodec codec, INT level);
// The level as "profile and level" logs it: 4.1 for level 4.1 in all three
// numberings, 0.0 when the encoder chooses.
double NvEncLevelLogValue(NvEncCodec codec, std::uint32_t nvencLevel);

// 0x8004051C for status 10, 0x8004051B for status 12, else 0x8004051A.
[[nodiscard]] HRESULT NvEncInitFailure(NVENCSTATUS status);
