#pragma once
// The NVIDIA encode API (NVENC) as the NVENC back ends and the probe call
// it: the structures and entry-point table of Debian's ffnvcodec headers
// (API 11.1), and what API 13.0 adds that those headers lack, declared
// here: the 13.0 structure versions, the AV1 codec and profile GUIDs, the
// AV1 codec configuration (in the codec configuration's union, as 13.0
// places it), the P210 buffer format and the capability numbers by value.

#include <cstdint>

#include "platform/hw/NvidiaLoader.h"

namespace platform::hw {

// API 13.0 packed as NvEncodeAPIGetMaxSupportedVersion answers it.
constexpr std::uint32_t kNvEncApiVersion13 = (13u << 4) | 0u;
// The apiVersion field of the session parameters.
constexpr std::uint32_t kNvEncSessionApiVersion = 13u;

constexpr std::uint32_t kNvEncFunctionListVer = 0x7002000D;
constexpr std::uint32_t kNvEncCapsParamVer = 0x7001000D;
constexpr std::uint32_t kNvEncOpenSessionExParamsVer = 0x7001000D;
constexpr std::uint32_t kNvEncInitializeParamsVer = 0xF007000D;
constexpr std::uint32_t kNvEncConfigVer = 0xF009000D;
constexpr std::uint32_t kNvEncPicParamsVer = 0xF007000D;

// Buffer formats (NV_ENC_BUFFER_FORMAT) the back ends use.
constexpr std::uint32_t kNvEncBufferNv12 = 0x1;
constexpr std::uint32_t kNvEncBufferYuv420_10Bit = 0x10000;
constexpr std::uint32_t kNvEncBufferP210 = 0x40000002;

// AV1 levels are numbered from 2.0 (0) to 7.3 (23); this lets the
// encoder choose.
constexpr std::uint32_t kNvEncLevelAv1Autoselect = 24;

// Capability numbers (NV_ENC_CAPS) of API 13.0.
enum NvEncCapability : int {
  kNvEncCapsFieldEncoding = 2,
  kNvEncCapsCabac = 7,
  kNvEncCapsWidthMax = 16,
  kNvEncCapsHeightMax = 17,
  kNvEncCapsTenBitEncode = 39,
  kNvEncCapsBFrameRefMode = 43,
  kNvEncCapsYuv422Encode = 59,
};

// NVENC statuses the callers tell apart.
constexpr NVENCSTATUS kNvEncNoEncodeDevice = static_cast<NVENCSTATUS>(1);
constexpr NVENCSTATUS kNvEncUnsupportedDevice = static_cast<NVENCSTATUS>(2);
constexpr NVENCSTATUS kNvEncInvalidParam = static_cast<NVENCSTATUS>(8);
constexpr NVENCSTATUS kNvEncOutOfMemory = static_cast<NVENCSTATUS>(10);
constexpr NVENCSTATUS kNvEncUnsupportedParam = static_cast<NVENCSTATUS>(12);
constexpr NVENCSTATUS kNvEncInvalidVersion = static_cast<NVENCSTATUS>(15);
constexpr NVENCSTATUS kNvEncGeneric = static_cast<NVENCSTATUS>(20);

constexpr GUID kNvEncCodecAv1Guid = {0x0a352289, 0x0aa7, 0x4759, {0x86, 0x2d, 0x5d, 0x15, 0xcd, 0x16, 0xd2, 0x54}};
constexpr GUID kNvEncAv1ProfileMainGuid = {
    0x5f2a39f5, 0xf14e, 0x4f95, {0x9a, 0x9e, 0xb7, 0x6d, 0x56, 0x8f, 0xcf, 0x97}};
constexpr GUID kNvEncHevcProfileRangeExtGuid = {
    0x51ec32b5, 0x1b4c, 0x453c, {0x9c, 0xbd, 0xb6, 0x16, 0xbd, 0x62, 0x13, 0x41}};

// The AV1 codec configuration fields the back ends set (a prefix of API
// 13.0's record; the rest of the union stays zero).
struct NvEncConfigAv1 {
  std::uint32_t level;
  std::uint32_t tier;
  std::uint32_t minPartSize;
  std::uint32_t maxPartSize;
  std::uint32_t outputAnnexBFormat;
  std::uint32_t enableTimingInfo;
  std::uint32_t enableDecoderModelInfo;
  std::uint32_t enableFrameIdNumbers;
  std::uint32_t repeatSeqHdr;
  std::uint32_t enableBitstreamPadding;
  std::uint32_t chromaFormatIDC;
  std::uint32_t inputBitDepth;
  std::uint32_t outputBitDepth;
  std::uint32_t idrPeriod;
  std::uint32_t colorPrimaries;
  std::uint32_t transferCharacteristics;
  std::uint32_t matrixCoefficients;
  std::uint32_t colorRange;
  std::uint32_t useBFramesAsRef;
};
static_assert(sizeof(NvEncConfigAv1) <= sizeof(NV_ENC_CODEC_CONFIG));

inline NvEncConfigAv1& Av1ConfigOf(NV_ENC_CONFIG& config) {
  return *reinterpret_cast<NvEncConfigAv1*>(config.encodeCodecConfig.reserved);
}
inline const NvEncConfigAv1& Av1ConfigOf(const NV_ENC_CONFIG& config) {
  return *reinterpret_cast<const NvEncConfigAv1*>(config.encodeCodecConfig.reserved);
}

// The two exported entry points of the runtime.
struct NvEncodeEntryPoints {
  NVENCSTATUS(NVENCAPI* getMaxSupportedVersion)(std::uint32_t* version);
  NVENCSTATUS(NVENCAPI* createInstance)(NV_ENCODE_API_FUNCTION_LIST* functions);
};

// The entry points to use now: the emulated device's while the test switch
// is on (EmulatedGpuDriver.h), else the runtime's
// "libnvidia-encode.so.1" loaded once by soname; both null when it is
// missing. On Linux the runtime opens sessions on CUDA devices only, so a
// Direct3D 11 session is refused there (kNvEncUnsupportedDevice).
NvEncodeEntryPoints CurrentNvEncodeEntryPoints();

// Whether the current runtime opens sessions on the host Direct3D 11
// device: only the emulated one does. A machine runtime is never handed
// that device (it would take it for a CUDA context).
bool NvEncodeSessionsTakeD3D11Devices();

}  // namespace platform::hw
