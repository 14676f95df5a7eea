#pragma once
// The emulated GPU: CUDA, NVDEC, NVENC, oneVPL and AMF entry points served
// in software over libavcodec, and the soft oneVPL implementation with the
// faults a test asks for, so the hardware codecs' own logic runs on a
// machine without that hardware. It is a library of its own that only test
// programs have; the product loads it while the test switch is on
// (EmulatedGpuDriver.h). A test links it to change what it reports below.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/hw/EmulatedGpuDriver.h"

// The functions below are the library's exports, besides its entry point.
#pragma GCC visibility push(default)

namespace platform::hw {

// What the emulated NVDEC reports and refuses. Tests change it before they
// make a decoder; Reset gives the defaults back.
struct EmulatedNvdecSettings {
  unsigned int maxWidth = 4096;
  unsigned int maxHeight = 4096;
  unsigned int maxMacroblocks = 65536;
  // Whether 4:2:2 streams are supported (the newest NVDEC generation).
  bool chroma422 = true;
  bool refuseReconfigure = false;
  // Device allocations that succeed before the device runs out of memory;
  // negative for no limit.
  std::int64_t allocationsLeft = -1;
  // A codec (cudaVideoCodec) whose capability query fails; -1 for none.
  int failingCapsCodec = -1;
};

EmulatedNvdecSettings GetEmulatedNvdecSettings();
void SetEmulatedNvdecSettings(const EmulatedNvdecSettings& settings);
// Counts one device allocation; false when the device is out of memory.
bool TakeEmulatedDeviceAllocation();

// What the emulated oneVPL runtime answers to a decoder query.
struct EmulatedVplSettings {
  // A query that corrects the parameters (a warning, still usable).
  bool correctQueries = false;
  bool refuseQueries = false;
  // What the emulated encoders take, beyond what the soft implementation
  // encodes: the largest picture, B frames, fields, 10-bit and 4:2:2 10-bit
  // input. A query past them is refused (MFX_ERR_UNSUPPORTED).
  unsigned int encodeMaxWidth = 4096;
  unsigned int encodeMaxHeight = 4096;
  bool encodeBFrames = true;
  bool encodeInterlace = true;
  bool encode10Bit = true;
  bool encode422TenBit = true;
  // A codec (its oneVPL code) every encode query refuses; 0 for none.
  std::uint32_t refusedEncodeCodec = 0;
  // Accepted encode queries answer MFX_WRN_INCOMPATIBLE_VIDEO_PARAM.
  bool encodeQueriesWarn = false;
};

EmulatedVplSettings GetEmulatedVplSettings();
void SetEmulatedVplSettings(const EmulatedVplSettings& settings);

// What the emulated AMF runtime's decoders take and do.
struct EmulatedAmfSettings {
  int minimumSize = 16;
  int maximumWidth = 4096;
  int maximumHeight = 2304;
  // Every that many packets the decoder reports its input full once (0:
  // never); always full when negative.
  int inputFullEvery = 0;
  // Surfaces that cannot be made readable in host memory.
  bool failConversions = false;
  // The encoder components: H.264 and HEVC always, AV1 when set.
  bool av1Encoder = true;
  // The hardware instances the encoders' capabilities report; none for a
  // runtime without that key.
  std::optional<std::int64_t> encoderInstances = 1;
  // The H.264 encoder's "BFrames" capability, stored as an integer rather
  // than a boolean when asked.
  bool bFrames = true;
  bool bFramesAsInteger = false;
  bool interlacedInput = false;
  // The encoders' "MaxBitrate" and "HevcMaxBitrate", and the H.264
  // encoder's "MaxProfile" and both encoders' maximum level; 0 leaves the
  // key out.
  std::int64_t maxBitrate = 100000000;
  int maxProfile = 0;
  int maxLevel = 0;
  // Hostile encoders: output refused from this coded picture on (-1:
  // never), or input (and drain) always full.
  int failOutputFrom = -1;
  bool alwaysInputFull = false;
};

EmulatedAmfSettings GetEmulatedAmfSettings();
void SetEmulatedAmfSettings(const EmulatedAmfSettings& settings);
// The encoder instances selected on the emulated encoder components since
// the last call, in order.
std::vector<std::int64_t> TakeEmulatedAmfInstanceSelections();
// The properties set on the emulated encoder components and on their input
// surfaces since the last call, in order: name and value (the first value
// of a pair).
std::vector<std::pair<std::wstring, std::int64_t>> TakeEmulatedAmfEncoderProperties();

// What the emulated NVENC runtime offers (one capability set) and how a
// hostile session misbehaves. Tests change it before they make a session.
struct EmulatedNvencSettings {
  // NvEncodeAPIGetMaxSupportedVersion: (major << 4) | minor.
  unsigned int maxApiVersion = (13u << 4) | 0u;
  bool h264 = true;
  bool hevc = true;
  bool av1 = true;
  int maxWidth = 4096;
  int maxHeight = 4096;
  int fieldEncoding = 1;
  int cabac = 1;
  int yuv422 = 1;
  int tenBit = 1;
  // Capability 43: bit 0 every B-frame as reference, bit 1 the middle one;
  // 0 without B-frames.
  int bFrameRefMode = 3;
  // A capability number whose query the driver refuses; -1 for none.
  int refusedCapability = -1;
  // Encoding fails from this picture on (counted from 0); -1 never.
  int failFromPicture = -1;
  // Every picture's encoding takes this long.
  int stallMs = 0;
};

EmulatedNvencSettings GetEmulatedNvencSettings();
void SetEmulatedNvencSettings(const EmulatedNvencSettings& settings);

// Faults a test makes the soft implementation show: they reach its sessions
// opened while the emulated GPU is switched on, which the library serves
// (its soft implementation's table). Reset by setting a default record.
struct SoftVplFaults {
  // SyncOperation answers MFX_WRN_IN_EXECUTION, as when its wait ran out.
  bool syncTimesOut = false;
  // SyncOperation answers this status when non-zero.
  mfxStatus syncStatus = MFX_ERR_NONE;
  // EncodeFrameAsync answers this status when non-zero.
  mfxStatus encodeStatus = MFX_ERR_NONE;
  // The next that many EncodeFrameAsync calls answer
  // MFX_ERR_NOT_ENOUGH_BUFFER whatever the room.
  int notEnoughBufferAnswers = 0;
  // EncodeGetVideoParam answers MFX_ERR_DEVICE_FAILED.
  bool failGetVideoParam = false;
  // SyncOperation takes this long before it answers.
  int syncDelayMs = 0;
};

SoftVplFaults GetSoftVplFaults();
void SetSoftVplFaults(const SoftVplFaults& faults);

}  // namespace platform::hw

#pragma GCC visibility pop
