/*
 * Offers stream formats for writing and collects the chosen ones in a profile. The manager holds
 * no state: it computes each format on request from constants and small tables. A caller fills in
 * a configuration, gives it a free number such as CreateNewStream finds, and hands it to
 * AddStream. AddStream checks the type, format and number itself, so each stored stream has the
 * video or audio details that WmWriter reads without a test.
 */
#include "platform/wmf/WmProfile.h"

#include <algorithm>
#include <iterator>

namespace platform::wmf {

namespace {

constexpr DWORD kAudioRates[] = {32000, 44100, 48000};
constexpr DWORD kAudioBitrates[] = {48000, 64000, 96000, 128000, 160000, 192000};

// Three rates, two channel counts and six bitrates make 36 formats.
constexpr DWORD AudioFormatCount() {
  return static_cast<DWORD>(std::size(kAudioRates) * 2 * std::size(kAudioBitrates));
}

WmStreamConfig VideoFormat() {
  WmStreamConfig config;
  config.streamType = WMMEDIATYPE_Video;
  config.bitrate = 1000000;
  config.mediaType.majortype = WMMEDIATYPE_Video;
  config.mediaType.subtype = WMMEDIASUBTYPE_WMV2;
  config.mediaType.formattype = WMFORMAT_VideoInfo;
  VIDEOINFOHEADER info{};
  info.rcSource = {0, 0, 320, 240};
  info.rcTarget = info.rcSource;
  info.dwBitRate = config.bitrate;
  // In 100 ns units, about 30 pictures a second.
  info.AvgTimePerFrame = 333333;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 320;
  info.bmiHeader.biHeight = 240;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  // The first field of the subtype GUID is the codec's FourCC.
  info.bmiHeader.biCompression = WMMEDIASUBTYPE_WMV2.Data1;
  config.mediaType.videoInfo = info;
  return config;
}

// Formats ordered by rate, then channels, then bitrate.
WmStreamConfig AudioFormat(DWORD index) {
  // The index is taken apart like a number with mixed digits. Index 20 gives 20 % 6 = 2 (96000
  // bit/s), 20 / 6 % 2 = 1 (stereo) and 20 / 6 / 2 = 1 (44100 Hz). An index of 36 would run past
  // kAudioRates, so GetCodecFormat checks it first.
  const DWORD bitrate = kAudioBitrates[index % std::size(kAudioBitrates)];
  const WORD channels = static_cast<WORD>(1 + index / std::size(kAudioBitrates) % 2);
  const DWORD rate = kAudioRates[index / std::size(kAudioBitrates) / 2];
  WmStreamConfig config;
  config.streamType = WMMEDIATYPE_Audio;
  config.bitrate = bitrate;
  config.mediaType.majortype = WMMEDIATYPE_Audio;
  config.mediaType.subtype = WMMEDIASUBTYPE_WMAudioV8;
  config.mediaType.formattype = WMFORMAT_WaveFormatEx;
  WAVEFORMATEX wave{};
  wave.wFormatTag = 0x161;
  wave.nChannels = channels;
  wave.nSamplesPerSec = rate;
  wave.nAvgBytesPerSec = bitrate / 8;
  // Whole-number division: 128000 bit/s gives 16000 / 25 + 1 = 641.
  wave.nBlockAlign = static_cast<WORD>(bitrate / 8 / 25 + 1);
  wave.wBitsPerSample = 16;
  config.mediaType.waveFormat = wave;
  return config;
}

// Wider than the listed formats: any positive picture size, frame time or sample rate passes, so a
// caller may adjust a listed format before adding it. Each optional is tested before its fields
// are read.
bool IsOffered(const WmStreamConfig& config) {
  const WM_MEDIA_TYPE& type = config.mediaType;
  if (config.streamType == WMMEDIATYPE_Video)
    return type.majortype == WMMEDIATYPE_Video && type.subtype == WMMEDIASUBTYPE_WMV2 && type.videoInfo &&
           type.videoInfo->bmiHeader.biWidth > 0 && type.videoInfo->bmiHeader.biHeight > 0 &&
           type.videoInfo->AvgTimePerFrame > 0;
  if (config.streamType == WMMEDIATYPE_Audio)
    return type.majortype == WMMEDIATYPE_Audio && type.subtype == WMMEDIASUBTYPE_WMAudioV8 && type.waveFormat &&
           type.waveFormat->nChannels >= 1 && type.waveFormat->nChannels <= 2 && type.waveFormat->nSamplesPerSec > 0 &&
           type.waveFormat->wBitsPerSample == 16;
  return false;
}

bool IsStreamType(REFGUID type) { return type == WMMEDIATYPE_Video || type == WMMEDIATYPE_Audio; }

}  // namespace

HRESULT WmProfile::CreateNewStream(REFGUID streamType, WmStreamConfig* config) const {
  if (!config) return E_POINTER;
  if (!IsStreamType(streamType)) return E_INVALIDARG;
  *config = WmStreamConfig{};
  config->streamType = streamType;
  // Finds the lowest free number: with 1 and 3 taken it gives 2. Nothing is reserved, so a second
  // call before AddStream returns the same number.
  WORD number = 1;
  while (std::any_of(streams_.begin(), streams_.end(),
                     [number](const WmStreamConfig& stream) { return stream.streamNumber == number; }))
    ++number;
  config->streamNumber = number;
  return S_OK;
}

HRESULT WmProfile::AddStream(const WmStreamConfig& config) {
  // ASF stream numbers run from 1 to 63; the default of 0 marks a configuration that has not been
  // given one.
  if (!IsOffered(config) || config.streamNumber == 0 || config.streamNumber > 63) return E_INVALIDARG;
  if (std::any_of(streams_.begin(), streams_.end(),
                  [&config](const WmStreamConfig& stream) { return stream.streamNumber == config.streamNumber; }))
    return NS_E_INVALID_STREAM;
  streams_.push_back(config);
  return S_OK;
}

HRESULT WmProfileManager::CreateEmptyProfile(DWORD version, std::shared_ptr<WmProfile>* profile) const {
  if (!profile) return E_POINTER;
  if (version != WMT_VER_9_0) return E_INVALIDARG;
  *profile = std::make_shared<WmProfile>();
  return S_OK;
}

HRESULT WmProfileManager::GetCodecInfoCount(REFGUID streamType, DWORD* count) const {
  if (!count) return E_POINTER;
  if (!IsStreamType(streamType)) return E_INVALIDARG;
  *count = 1;
  return S_OK;
}

HRESULT WmProfileManager::GetCodecFormatCount(REFGUID streamType, DWORD codec, DWORD* count) const {
  if (!count) return E_POINTER;
  if (!IsStreamType(streamType) || codec != 0) return E_INVALIDARG;
  *count = streamType == WMMEDIATYPE_Video ? 1 : AudioFormatCount();
  return S_OK;
}

HRESULT WmProfileManager::GetCodecFormat(REFGUID streamType, DWORD codec, DWORD format, WmStreamConfig* config) const {
  if (!config) return E_POINTER;
  DWORD count = 0;
  // This call also checks the stream type and the codec, which leaves only the format index to
  // test.
  if (const HRESULT counted = GetCodecFormatCount(streamType, codec, &count); FAILED(counted)) return counted;
  if (format >= count) return E_INVALIDARG;
  *config = streamType == WMMEDIATYPE_Video ? VideoFormat() : AudioFormat(format);
  return S_OK;
}

HRESULT WMCreateProfileManager(std::unique_ptr<WmProfileManager>& out) {
  out = std::make_unique<WmProfileManager>();
  return S_OK;
}

}  // namespace platform::wmf
