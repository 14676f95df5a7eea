/*
 * Turns a preset into the text lines of the export page, in three sections: video, audio and file.
 * A section whose data the preset cannot supply is left out. The bitrates found in the first two
 * sections are carried into the third, where they decide whether the size is estimated from the
 * bitrates, from the source files or not at all.
 */
#include "JovExEncode/presetdetails/PresetDetails.h"

#include <optional>

#include "JovExEncode/formats/FormatDisplayName.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "RovaFileReader.h"
#include "TeskEncodeParam.h"
#include "platform/text/Format.h"

namespace {

// The bitrate field of the video records that have one; the video records
// of MPEG-2, H.264 and HEVC put it second, as Windows Media video does.
std::optional<INT> VideoBitrate(UINT code, const void* record) {
  // The record is untyped, so the code alone decides which struct it is read as; a wrong pairing
  // would read a foreign field. An empty result means the format has no known bitrate field, which
  // differs from 0, shown as automatic.
  switch (code) {
    case RovaVideo_Mpeg:
    case RovaVideo_Hevc:
      return static_cast<const TeskVideoEncodeParam*>(record)->Bitrate;
    case RovaVideo_H264:
      return static_cast<const TeskAvcEncodeParam*>(record)->Bitrate;
    case RovaVideo_WindowsMedia:
      return static_cast<const TeskWmvEncodeParam*>(record)->Bitrate;
    default:
      return std::nullopt;
  }
}

std::optional<INT> AudioBitrate(UINT code, const void* record) {
  switch (code) {
    case RovaAudio_Aac:
      return static_cast<const TeskAacEncodeParam*>(record)->Bitrate;
    case RovaAudio_WindowsMedia:
      return static_cast<const TeskWmaEncodeParam*>(record)->Bitrate;
    default:
      return std::nullopt;
  }
}

// Call it only for H.264 and HEVC: any code other than H.264 is read as the general video record.
INT EncodeDevice(UINT code, const void* record) {
  if (code == RovaVideo_H264) return static_cast<const TeskAvcEncodeParam*>(record)->EncodeDevice;
  return static_cast<const TeskVideoEncodeParam*>(record)->EncodeDevice;
}

// Device 0 and any unlisted number are shown as software encoding.
std::wstring EncoderName(INT device) {
  switch (device) {
    case 1:
      return LoadExEncodeString(kExStringQuickSync);
    case 2:
      return LoadExEncodeString(kExStringNvenc);
    case 3:
      return LoadExEncodeString(kExStringVce);
    default:
      return LoadExEncodeString(kExStringSoftware);
  }
}

std::wstring NameOrUnknown(std::wstring name) { return name.empty() ? LoadExEncodeString(kExStringUnknown) : name; }

// The unit is decimal and %g drops trailing zeros: 8,000,000 gives "8 Mbps" and 12,500,000 gives
// "12.5 Mbps".
std::wstring VideoBitrateText(INT bitsPerSecond) {
  if (bitsPerSecond == 0) return LoadExEncodeString(kExStringAuto);
  return platform::FormatWide(L"%g Mbps", bitsPerSecond / 1e6);
}

// Stays in kbps at any size: 192,000 gives "192 kbps".
std::wstring AudioBitrateText(INT bitsPerSecond) {
  if (bitsPerSecond == 0) return LoadExEncodeString(kExStringAuto);
  return platform::FormatWide(L"%g kbps", bitsPerSecond / 1e3);
}

}  // namespace

void AddDetailLine(std::vector<std::wstring>& lines, const std::wstring& label, const std::wstring& value) {
  lines.push_back(value.empty() ? label : label + L" : " + value);
}

PresetDetails FillPresetDetails(ITeskDBEncoderSetting& preset, const ExportSelection& selection, INT h264Encoder) {
  PresetDetails details;
  std::vector<std::wstring>& lines = details.lines;

  INT videoCode = 0;
  void* videoRecord = nullptr;
  _TeskEncodeVideoFormatInfo* videoFormat = nullptr;
  // Starts as 0 rather than empty, so a preset without video adds nothing to the sum but still
  // gets an estimate. Only a video format without a known bitrate empties it and suppresses the
  // estimate. The audio bitrate below works alike.
  std::optional<INT> videoBitrate = 0;
  if (SUCCEEDED(preset.GetVideoEncodeParam(&videoCode, &videoRecord)) && videoRecord &&
      SUCCEEDED(preset.GetVideoFormat(&videoFormat)) && videoFormat) {
    details.videoShown = true;
    const auto code = static_cast<UINT>(videoCode);
    lines.push_back(LoadExEncodeString(kExStringVideoHeader));
    AddDetailLine(lines, LoadExEncodeString(kExStringVideoFormat),
                  NameOrUnknown(GetVideoFormatDisplayName(code, nullptr)));
    videoBitrate = VideoBitrate(code, videoRecord);
    if (videoBitrate) AddDetailLine(lines, LoadExEncodeString(kExStringVideoBitrate), VideoBitrateText(*videoBitrate));
    if (code == RovaVideo_H264 || code == RovaVideo_Hevc)
      AddDetailLine(lines, LoadExEncodeString(kExStringEncoder), EncoderName(EncodeDevice(code, videoRecord)));
    AddDetailLine(lines, LoadExEncodeString(kExStringFrameSize),
                  videoFormat->width < 1 || videoFormat->height < 1
                      ? LoadExEncodeString(kExStringSameAsOriginal)
                      : platform::FormatWide(L"%d x %d", videoFormat->width, videoFormat->height));
    // An entry of its own that separates this section from the next.
    lines.push_back(L"\n");
  }

  INT audioCode = 0;
  void* audioRecord = nullptr;
  _TeskEncodeAudioFormatInfo* audioFormat = nullptr;
  std::optional<INT> audioBitrate = 0;
  if (SUCCEEDED(preset.GetAudioEncodeParam(&audioCode, &audioRecord)) && audioRecord &&
      SUCCEEDED(preset.GetAudioFormat(&audioFormat)) && audioFormat) {
    const auto code = static_cast<UINT>(audioCode);
    lines.push_back(LoadExEncodeString(kExStringAudioHeader));
    AddDetailLine(lines, LoadExEncodeString(kExStringAudioFormat), NameOrUnknown(GetAudioFormatDisplayName(code)));
    audioBitrate = AudioBitrate(code, audioRecord);
    if (audioBitrate) AddDetailLine(lines, LoadExEncodeString(kExStringAudioBitrate), AudioBitrateText(*audioBitrate));
    lines.push_back(L"\n");
  }

  INT containerCode = 0;
  void* containerRecord = nullptr;
  LPCWSTR extension = nullptr;
  // The record may be null here, unlike those of video and audio; the estimate checks it before
  // use.
  if (SUCCEEDED(preset.GetContainerParam(&containerCode, &containerRecord, &extension))) {
    lines.push_back(LoadExEncodeString(kExStringFileHeader));
    AddDetailLine(lines, LoadExEncodeString(kExStringFileFormat),
                  NameOrUnknown(GetContainerFormatDisplayName(static_cast<UINT>(containerCode))));
    std::wstring estimate;
    if (videoBitrate && audioBitrate) {
      // Added as unsigned, since two large INT values could overflow a signed sum. For example,
      // 8,000,000 and 192,000 give 8,192,000 bits a second. A sum of 0, from automatic or absent
      // streams, says nothing about size, so the source files are used instead.
      const auto sum = static_cast<std::uint32_t>(*videoBitrate) + static_cast<std::uint32_t>(*audioBitrate);
      estimate = sum > 0 ? EstimateFromBitrate(selection, sum, videoCode, containerCode, containerRecord, h264Encoder)
                         : EstimateFromSources(selection);
    }
    // An empty estimate leaves the label standing alone.
    AddDetailLine(lines, LoadExEncodeString(kExStringEstimatedSize), estimate);
    lines.push_back(L"\n");
  }
  return details;
}
