/*
 * Builds a preset object from one XML element by filling a CEncoderSetting::Fields section by
 * section. ReadPreset takes the common values and the format's codes first, then runs the video,
 * audio and container readers in that order and stops at the first failure. The format's group
 * values choose which record type is read and what it starts from; the element's own values are
 * then read over that start. A section's results reach the fields only once its read has
 * succeeded, and the object is made only after all three sections.
 */
#include "JovExEncode/presetfile/PresetReader.h"

#include <cwchar>

#include "JovExEncode/presetfile/PresetCommon.h"
#include "JovExEncode/presetfile/PresetGroups.h"
#include "JovExEncode/presetobject/CEncoderSetting.h"
#include "RovaMediaFormat.h"

namespace presetfile {
namespace {

constexpr INT kDvdMpegAudioCode = RovaAudio_Mpeg;
constexpr INT kDvdAc3Code = RovaAudio_Ac3;
constexpr INT kDvdPcmCode = RovaAudio_Pcm;

// Clears the record to zero and then sets the values that must not be zero. The AVC, HEVC and
// MPEG-2 records share these member names, so one template serves all three. An element missing
// from the file leaves its field alone, so what is set here is what such a preset ends up with.
template <typename Record>
Record CodedVideoStart() {
  Record record{};
  record.RateControlMode = 1;
  record.EncodeQuality = 4;
  record.ColorPrimaries = 2;
  record.TransferCharacteristics = 2;
  record.MatrixCoefficients = 2;
  return record;
}

// Fills a fixed array and cuts a text longer than N - 1 units without an error. wcsncpy writes no
// terminator when the text fills the whole count, so the last unit is set by hand.
template <std::size_t N>
void SetText(wchar_t (&field)[N], const wchar_t* text) {
  std::wcsncpy(field, text, N - 1);
  field[N - 1] = L'\0';
}

[[nodiscard]] HRESULT MissingElement(ITeskLogger& log, const char* kind) {
  log.ErrorLog(L"encoder format invalid : no %S node", kind);
  return E_FAIL;
}

// Reads a video settings group into a record that starts from start.
template <typename Record, typename Read>
[[nodiscard]] HRESULT KeepVideo(Record record, Read read, CEncoderSetting::Fields& fields) {
  const HRESULT hr = read(record);
  if (SUCCEEDED(hr)) fields.video = PresetRecord::CopyOf(record);
  return hr;
}

// Each case pairs a record type with its start values. The lambdas also fill videoFormat by
// reference, and it is kept only when the whole read succeeds.
HRESULT ReadVideo(ITeskLogger& log, const tinyxml2::XMLElement& encodePreset, const PresetFormat& format,
                  CEncoderSetting::Fields& fields) {
  if (format.video == VideoGroup::None) return S_OK;
  const auto* video = encodePreset.FirstChildElement("video");
  if (!video) return MissingElement(log, "video");
  _TeskEncodeVideoFormatInfo videoFormat;
  // A group value that matches no case leaves this E_FAIL in place and so refuses the preset.
  HRESULT hr = E_FAIL;
  switch (format.video) {
    case VideoGroup::Avc:
      hr = KeepVideo(
          CodedVideoStart<TeskAvcEncodeParam>(),
          [&](TeskAvcEncodeParam& r) { return ReadVideoSettings(log, *video, r, videoFormat); }, fields);
      break;
    case VideoGroup::Hevc:
      hr = KeepVideo(
          CodedVideoStart<TeskHevcEncodeParam>(),
          [&](TeskHevcEncodeParam& r) { return ReadVideoSettings(log, *video, r, videoFormat); }, fields);
      break;
    case VideoGroup::M2v:
      hr = KeepVideo(
          CodedVideoStart<TeskM2vEncodeParam>(),
          [&](TeskM2vEncodeParam& r) { return ReadVideoSettings(log, *video, r, videoFormat); }, fields);
      break;
    case VideoGroup::Wmv: {
      TeskWmvEncodeParam start{};
      start.EncodeQuality = 4;
      start.VBRQuality = 80;
      start.ColorPrimaries = start.TransferCharacteristics = start.MatrixCoefficients = 2;
      hr = KeepVideo(
          start, [&](TeskWmvEncodeParam& r) { return ReadVideoSettings(log, *video, r, videoFormat); }, fields);
      break;
    }
    case VideoGroup::Vfw: {
      TeskVfwEncodeParam start{};
      // The codec comes from the format, not from the file. The lambda ignores its record, so only
      // the picture format is read from the element.
      start.Codec = format.videoVariant;
      start.ColorPrimaries = start.TransferCharacteristics = start.MatrixCoefficients = 2;
      hr = KeepVideo(
          start, [&](TeskVfwEncodeParam&) { return ReadVideoFormat(log, *video, videoFormat); }, fields);
      break;
    }
    case VideoGroup::ProRes: {
      ProResPresetParam start;
      // As with Vfw, the variant is fixed by the format and the element supplies only the picture
      // format.
      start.Variant = format.videoVariant;
      hr = KeepVideo(
          start, [&](ProResPresetParam&) { return ReadVideoFormat(log, *video, videoFormat); }, fields);
      break;
    }
    case VideoGroup::DvdIso:
      // Returns past the common ending, because this record is read without a separate format.
      // fields.videoFormat stays unset, and GetVideoFormat then answers E_FAIL.
      return KeepVideo(
          DvdIsoVideoParam{}, [&](DvdIsoVideoParam& r) { return ReadVideoSettings(log, *video, r); }, fields);
    case VideoGroup::None:
      break;
  }
  if (SUCCEEDED(hr)) fields.videoFormat = videoFormat;
  return hr;
}

// The audio format record and level of the formats that have them.
template <typename Read>
[[nodiscard]] HRESULT KeepAudioFormat(Read read, CEncoderSetting::Fields& fields) {
  _TeskEncodeAudioFormatInfo audioFormat;
  INT level = 0;
  const HRESULT hr = read(audioFormat, level);
  if (SUCCEEDED(hr)) {
    fields.audioFormat = audioFormat;
    fields.audioLevel = level;
  }
  return hr;
}

// The lambda captures the by-value record by reference, so the settings read inside it are in the
// copy stored below. The code given here replaces the one ReadPreset took from the format.
template <typename Record>
[[nodiscard]] HRESULT ReadCodedAudio(ITeskLogger& log, const tinyxml2::XMLElement& audio, Record record, INT code,
                                     CEncoderSetting::Fields& fields) {
  const HRESULT hr =
      KeepAudioFormat([&](_TeskEncodeAudioFormatInfo& audioFormat,
                          INT& level) { return ReadAudioSettings(log, audio, record, audioFormat, level); },
                      fields);
  if (SUCCEEDED(hr)) {
    fields.audio = PresetRecord::CopyOf(record);
    fields.audioCode = code;
  }
  return hr;
}

TeskAacEncodeParam AacStart() {
  TeskAacEncodeParam record;
  record.Bitrate = 128000;
  record.StereoMode = 1;
  return record;
}

HRESULT ReadAudio(ITeskLogger& log, const tinyxml2::XMLElement& encodePreset, const PresetFormat& format,
                  CEncoderSetting::Fields& fields) {
  if (format.audio == AudioGroup::None) return S_OK;
  const auto* audio = encodePreset.FirstChildElement("audio");
  // Only OptionalAac may lack the element. Its preset then has no audio record, format or level,
  // but keeps the format's audio code.
  if (!audio) return format.audio == AudioGroup::OptionalAac ? S_OK : MissingElement(log, "audio");
  switch (format.audio) {
    case AudioGroup::Aac:
    case AudioGroup::OptionalAac:
      return ReadCodedAudio(log, *audio, AacStart(), RovaAudio_Aac, fields);
    case AudioGroup::Wma: {
      TeskWmaEncodeParam start{};
      start.Bitrate = 128000;
      return ReadCodedAudio(log, *audio, start, format.audioCode, fields);
    }
    // PCM has a format and a level but no encode record, so fields.audio stays empty and the code
    // remains the one from the format.
    case AudioGroup::Pcm:
      return KeepAudioFormat([&](_TeskEncodeAudioFormatInfo& audioFormat,
                                 INT& level) { return ReadAudioFormat(log, *audio, audioFormat, level); },
                             fields);
    case AudioGroup::DvdIso: {
      DvdIsoAudioParam record;
      const HRESULT hr = ReadAudioSettings(log, *audio, record);
      if (FAILED(hr)) return hr;
      // The record's own codec number decides the code: 2 gives MPEG audio, 3 gives PCM, and every
      // other number gives AC-3.
      fields.audioCode = record.AudioCodec == 2   ? kDvdMpegAudioCode
                         : record.AudioCodec == 3 ? kDvdPcmCode
                                                  : kDvdAc3Code;
      fields.audio = PresetRecord::CopyOf(record);
      return S_OK;
    }
    case AudioGroup::None:
      break;
  }
  return S_OK;
}

// The extension is stored twice, inside the record and as fields.fileExt. Both are taken after the
// read, so an extension given in the file replaces the starting one in both places.
template <typename Record>
[[nodiscard]] HRESULT ReadContainerRecord(ITeskLogger& log, const tinyxml2::XMLElement& container, Record record,
                                          CEncoderSetting::Fields& fields) {
  const HRESULT hr = ReadContainerSettings(log, container, record);
  if (FAILED(hr)) return hr;
  fields.fileExt = record.FileExt;
  fields.container = PresetRecord::CopyOf(record);
  return S_OK;
}

[[nodiscard]] HRESULT ReadContainer(ITeskLogger& log, const tinyxml2::XMLElement& encodePreset,
                                    const PresetFormat& format, CEncoderSetting::Fields& fields) {
  const auto* container = encodePreset.FirstChildElement("container");
  if (!container) return MissingElement(log, "container");
  switch (format.container) {
    case ContainerGroup::Mp4: {
      TeskMp4ContainerParam start;
      // The format's extension stands unless the element gives another. The Hls and DvdIso records
      // below start from their types' own defaults instead.
      SetText(start.FileExt, format.extension);
      return ReadContainerRecord(log, *container, start, fields);
    }
    case ContainerGroup::Mpts: {
      TeskMptsContainerParam start;
      start.bUseVBR = 1;
      SetText(start.FileExt, format.extension);
      return ReadContainerRecord(log, *container, start, fields);
    }
    case ContainerGroup::FileExtOnly: {
      TeskWmvContainerParam start;
      SetText(start.FileExt, format.extension);
      return ReadContainerRecord(log, *container, start, fields);
    }
    case ContainerGroup::Hls:
      return ReadContainerRecord(log, *container, HlsPresetContainerParam{}, fields);
    case ContainerGroup::DvdIso:
      return ReadContainerRecord(log, *container, DvdIsoContainerParam{}, fields);
  }
  // Reached only for a group value outside the cases above; unlike video and audio, a container
  // has no None group.
  return E_FAIL;
}

}  // namespace

HRESULT ReadPreset(ITeskLogger& log, const tinyxml2::XMLElement& encodePreset, const PresetFormat& format,
                   std::wstring_view path, ITeskDBEncoderSetting** out) {
  PresetCommon common = ReadPresetCommon(log, encodePreset);
  CEncoderSetting::Fields fields;
  fields.table = format.table;
  fields.path = path;
  fields.name = std::move(common.name);
  fields.displayPriority = common.displayPriority;
  fields.speedRate = common.speedRate;
  fields.videoCode = format.videoCode;
  // The codes must be set before the sections are read, because ReadAudio may replace the audio
  // code.
  fields.audioCode = format.audioCode;
  fields.containerCode = format.containerCode;
  HRESULT hr = ReadVideo(log, encodePreset, format, fields);
  if (SUCCEEDED(hr)) hr = ReadAudio(log, encodePreset, format, fields);
  if (SUCCEEDED(hr)) hr = ReadContainer(log, encodePreset, format, fields);
  // Returning here leaves *out untouched, since only CreateInstance below receives it.
  if (FAILED(hr)) return hr;
  return CEncoderSetting::CreateInstance(std::move(fields), out);
}

}  // namespace presetfile
