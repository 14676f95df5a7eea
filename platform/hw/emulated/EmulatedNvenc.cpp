// The emulated NVENC runtime: sessions on any device pointer, capabilities
// from the settings record as they stood when the session opened, presets
// as plain default configurations, and the encoder checks a driver makes
// before it accepts a configuration.

#include "platform/hw/emulated/EmulatedNvenc.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "platform/hw/emulated/EmulatedGpu.h"
#include "platform/hw/emulated/EmulatedNvencEncoder.h"

namespace platform::hw {

namespace {

// Runs NVENC sessions as heap objects whose addresses serve as the handles. One mutex guards both
// the current settings and the set of open sessions, and each call on a handle first looks it up
// in that set. Opening a session copies the settings into it, and later queries and checks use the
// copy. CreateInstance hands out the session calls, while pictures go through the encoder object
// that EmulatedNvEncPictureEncoder finds for a session.
std::mutex mutex;
EmulatedNvencSettings current;
std::set<void*> sessions;

// Both members are built from the same copy of the settings, so a later SetEmulatedNvencSettings
// changes neither the capabilities nor the checks of an open session.
struct EmulatedSession {
  explicit EmulatedSession(const EmulatedNvencSettings& given) : settings(given), encoder(given) {}
  const EmulatedNvencSettings settings;
  EmulatedNvencEncoder encoder;
};

// Looks the address up before treating it as a session, so a null, unknown or already destroyed
// handle gives null and is never dereferenced. The lock ends with this call, so a session must not
// be destroyed while another thread is still using it.
EmulatedSession* SessionOf(void* handle) {
  std::lock_guard<std::mutex> hold(mutex);
  return sessions.count(handle) ? static_cast<EmulatedSession*>(handle) : nullptr;
}

bool Offers(const EmulatedNvencSettings& settings, const GUID& codec) {
  return (codec == NV_ENC_CODEC_H264_GUID && settings.h264) || (codec == NV_ENC_CODEC_HEVC_GUID && settings.hevc) ||
         (codec == kNvEncCodecAv1Guid && settings.av1);
}

NVENCSTATUS NVENCAPI GetMaxSupportedVersion(std::uint32_t* version) {
  if (!version) return static_cast<NVENCSTATUS>(6);
  *version = GetEmulatedNvencSettings().maxApiVersion;
  return NV_ENC_SUCCESS;
}

NVENCSTATUS NVENCAPI OpenSessionEx(NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS* parameters, void** encoder) {
  if (!parameters || !encoder) return static_cast<NVENCSTATUS>(6);
  if (parameters->version != kNvEncOpenSessionExParamsVer) return kNvEncInvalidVersion;
  if (parameters->deviceType != NV_ENC_DEVICE_TYPE_DIRECTX || !parameters->device) return static_cast<NVENCSTATUS>(4);
  // Must come before the lock below: GetEmulatedNvencSettings takes the same mutex, which is not
  // recursive.
  const EmulatedNvencSettings settings = GetEmulatedNvencSettings();
  // Shifting out the low four bits leaves the major version: the default (13 << 4) | 0 is 208 and
  // gives 13, so a request for 14 is refused.
  if (parameters->apiVersion > (settings.maxApiVersion >> 4)) return kNvEncInvalidVersion;
  auto* session = new EmulatedSession(settings);
  std::lock_guard<std::mutex> hold(mutex);
  sessions.insert(session);
  *encoder = session;
  return NV_ENC_SUCCESS;
}

NVENCSTATUS NVENCAPI DestroyEncoder(void* encoder) {
  {
    std::lock_guard<std::mutex> hold(mutex);
    // Erasing under the lock decides who owns the session: a second destroy of the same handle
    // finds nothing and gets an error instead of deleting twice. Once erased, the session can no
    // longer be looked up, so the delete needs no lock.
    if (!sessions.erase(encoder)) return static_cast<NVENCSTATUS>(6);
  }
  delete static_cast<EmulatedSession*>(encoder);
  return NV_ENC_SUCCESS;
}

// The count and the list are both built from this, so they agree for a session.
std::vector<GUID> CodecsOf(const EmulatedNvencSettings& settings) {
  std::vector<GUID> codecs;
  if (settings.h264) codecs.push_back(NV_ENC_CODEC_H264_GUID);
  if (settings.hevc) codecs.push_back(NV_ENC_CODEC_HEVC_GUID);
  if (settings.av1) codecs.push_back(kNvEncCodecAv1Guid);
  return codecs;
}

NVENCSTATUS NVENCAPI GetEncodeGuidCount(void* encoder, std::uint32_t* count) {
  EmulatedSession* session = SessionOf(encoder);
  if (!session || !count) return static_cast<NVENCSTATUS>(6);
  *count = static_cast<std::uint32_t>(CodecsOf(session->settings).size());
  return NV_ENC_SUCCESS;
}

NVENCSTATUS NVENCAPI GetEncodeGuids(void* encoder, GUID* guids, std::uint32_t room, std::uint32_t* count) {
  EmulatedSession* session = SessionOf(encoder);
  if (!session || !guids || !count) return static_cast<NVENCSTATUS>(6);
  const std::vector<GUID> codecs = CodecsOf(session->settings);
  *count = 0;
  for (const GUID& codec : codecs) {
    // A short array is filled as far as it goes and is not an error; count tells how many were
    // written. With room for 1 and all codecs on, only H.264 is returned.
    if (*count == room) break;
    guids[(*count)++] = codec;
  }
  return NV_ENC_SUCCESS;
}

NVENCSTATUS NVENCAPI GetEncodeCaps(void* encoder, GUID codec, NV_ENC_CAPS_PARAM* parameter, int* value) {
  EmulatedSession* session = SessionOf(encoder);
  if (!session || !parameter || !value) return static_cast<NVENCSTATUS>(6);
  if (parameter->version != kNvEncCapsParamVer) return kNvEncInvalidVersion;
  const EmulatedNvencSettings& settings = session->settings;
  if (!Offers(settings, codec)) return kNvEncInvalidParam;
  const int capability = static_cast<int>(parameter->capsToQuery);
  // Checked before the switch, so a test can make any capability fail, including ones that would
  // otherwise answer 0.
  if (capability == settings.refusedCapability) return kNvEncUnsupportedParam;
  const bool h264 = codec == NV_ENC_CODEC_H264_GUID;
  const bool hevc = codec == NV_ENC_CODEC_HEVC_GUID;
  switch (capability) {
    case kNvEncCapsWidthMax:
      *value = settings.maxWidth;
      break;
    case kNvEncCapsHeightMax:
      *value = settings.maxHeight;
      break;
    case kNvEncCapsFieldEncoding:
      *value = h264 ? settings.fieldEncoding : 0;
      break;
    case kNvEncCapsCabac:
      *value = h264 ? settings.cabac : 0;
      break;
    case kNvEncCapsTenBitEncode:
      *value = h264 ? 0 : settings.tenBit;
      break;
    case kNvEncCapsYuv422Encode:
      *value = hevc ? settings.yuv422 : 0;
      break;
    case kNvEncCapsBFrameRefMode:
      *value = settings.bFrameRefMode;
      break;
    default:
      *value = 0;
      break;
  }
  return NV_ENC_SUCCESS;
}

// The preset and tuning arguments are ignored: each offered codec gets the same configuration.
NVENCSTATUS NVENCAPI GetPresetConfigEx(void* encoder, GUID codec, GUID, NV_ENC_TUNING_INFO,
                                       NV_ENC_PRESET_CONFIG* preset) {
  EmulatedSession* session = SessionOf(encoder);
  if (!session || !preset) return static_cast<NVENCSTATUS>(6);
  if (!Offers(session->settings, codec)) return kNvEncInvalidParam;
  NV_ENC_CONFIG& config = preset->presetCfg;
  // The caller's structure version is saved and put back, because resetting the configuration
  // would lose it and InitializeEncoder refuses any other than kNvEncConfigVer.
  const std::uint32_t version = config.version;
  config = NV_ENC_CONFIG{};
  config.version = version;
  config.gopLength = 250;
  // An interval of 1 means no B-frames, so the preset also passes on a session whose settings
  // offer none.
  config.frameIntervalP = 1;
  config.rcParams.rateControlMode = NV_ENC_PARAMS_RC_VBR;
  config.rcParams.averageBitRate = 5000000;
  config.rcParams.maxBitRate = 10000000;
  config.rcParams.constQP = {28, 31, 25};
  return NV_ENC_SUCCESS;
}

// The checks a driver makes of a configuration against its capabilities.
NVENCSTATUS NVENCAPI InitializeEncoder(void* encoder, NV_ENC_INITIALIZE_PARAMS* parameters) {
  EmulatedSession* session = SessionOf(encoder);
  if (!session || !parameters || !parameters->encodeConfig) return static_cast<NVENCSTATUS>(6);
  if (parameters->version != kNvEncInitializeParamsVer || parameters->encodeConfig->version != kNvEncConfigVer)
    return kNvEncInvalidVersion;
  const EmulatedNvencSettings& settings = session->settings;
  const GUID& codec = parameters->encodeGUID;
  if (!Offers(settings, codec)) return kNvEncInvalidParam;
  const NV_ENC_CONFIG& config = *parameters->encodeConfig;
  if (parameters->encodeWidth > static_cast<std::uint32_t>(settings.maxWidth) ||
      parameters->encodeHeight > static_cast<std::uint32_t>(settings.maxHeight))
    return kNvEncUnsupportedParam;
  // The interval is the distance between P-frames, so 3 means two B-frames in between; a
  // bFrameRefMode of 0 stands for an encoder without B-frames.
  if (config.frameIntervalP > 1 && settings.bFrameRefMode == 0) return kNvEncUnsupportedParam;
  if (config.frameFieldMode == NV_ENC_PARAMS_FRAME_FIELD_MODE_FIELD && !settings.fieldEncoding)
    return kNvEncUnsupportedParam;
  if (codec == NV_ENC_CODEC_H264_GUID) {
    if (config.encodeCodecConfig.h264Config.entropyCodingMode == NV_ENC_H264_ENTROPY_CODING_MODE_CABAC &&
        !settings.cabac)
      return kNvEncUnsupportedParam;
  } else if (codec == NV_ENC_CODEC_HEVC_GUID) {
    const NV_ENC_CONFIG_HEVC& hevc = config.encodeCodecConfig.hevcConfig;
    if (hevc.pixelBitDepthMinus8 && !settings.tenBit) return kNvEncUnsupportedParam;
    // Either sign of 4:2:2 is enough: the chroma format itself or the range extension profile.
    if ((hevc.chromaFormatIDC == 2 || config.profileGUID == kNvEncHevcProfileRangeExtGuid) && !settings.yuv422)
      return kNvEncUnsupportedParam;
  } else if (Av1ConfigOf(config).inputBitDepth == 10 && !settings.tenBit) {
    return kNvEncUnsupportedParam;
  }
  return NV_ENC_SUCCESS;
}

NVENCSTATUS NVENCAPI CreateInstance(NV_ENCODE_API_FUNCTION_LIST* functions) {
  if (!functions) return static_cast<NVENCSTATUS>(6);
  if (functions->version != kNvEncFunctionListVer) return kNvEncInvalidVersion;
  const std::uint32_t version = functions->version;
  // Clears the entries that are not served, so they are null rather than leftovers from the
  // caller. The version was checked and saved first because this wipes it too.
  std::memset(static_cast<void*>(functions), 0, sizeof *functions);
  functions->version = version;
  functions->nvEncOpenEncodeSessionEx = OpenSessionEx;
  functions->nvEncGetEncodeGUIDCount = GetEncodeGuidCount;
  functions->nvEncGetEncodeGUIDs = GetEncodeGuids;
  functions->nvEncGetEncodeCaps = GetEncodeCaps;
  functions->nvEncGetEncodePresetConfigEx = GetPresetConfigEx;
  functions->nvEncInitializeEncoder = InitializeEncoder;
  functions->nvEncDestroyEncoder = DestroyEncoder;
  return NV_ENC_SUCCESS;
}

}  // namespace

EmulatedNvencSettings GetEmulatedNvencSettings() {
  std::lock_guard<std::mutex> hold(mutex);
  return current;
}

// Affects sessions opened from now on; those already open keep their copy.
void SetEmulatedNvencSettings(const EmulatedNvencSettings& settings) {
  std::lock_guard<std::mutex> hold(mutex);
  current = settings;
}

NvEncodeEntryPoints EmulatedNvEncodeEntryPoints() { return {GetMaxSupportedVersion, CreateInstance}; }

// The encoder is part of the session, so the pointer is good only until DestroyEncoder. A handle
// that is not an open session gives null.
NvEncPictureEncoder* EmulatedNvEncPictureEncoder(void* session) {
  EmulatedSession* emulated = SessionOf(session);
  return emulated ? &emulated->encoder : nullptr;
}

}  // namespace platform::hw
