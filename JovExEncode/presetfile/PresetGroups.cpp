/*
 * Fills the encoder, format and container records from the child elements of a preset's "video",
 * "audio" and "container" elements. Every public reader hands a small function to one shared loop,
 * which calls it for each child element and stops at the first failure. That function tries the
 * names its own record knows and, where the group has common elements, passes the rest to a shared
 * reader for video format, audio format or split limits. The records are changed in place: what
 * the file does not name keeps the caller's starting value, and after a failure the values already
 * read remain.
 */
#include "JovExEncode/presetfile/PresetGroups.h"

#include <limits>

#include "JovExEncode/presetfile/PresetValues.h"

namespace presetfile {
namespace {

// The largest frame an encoder of these formats takes (8K), and the highest
// frame rate: frame buffers and engine calls are sized by these values.
constexpr INT kMostFrameSide = 8192;
constexpr INT kMostAspectTerm = 65535;
// Large enough for fractional rates such as 30000/1001. The rate itself is limited separately by
// kMostFramesPerSecond, since 1000000/1 would pass as a pair of terms.
constexpr INT kMostRateTerm = 1000000;
constexpr INT kMostFramesPerSecond = 300;
constexpr INT kMostChannels = 8;
constexpr INT kFewestSamplesPerSec = 8000;
constexpr INT kMostSamplesPerSec = 192000;
constexpr INT kFewestBitsPerSample = 8;
constexpr INT kMostBitsPerSample = 32;
// For values with a lower limit only: the upper end is whatever an INT can hold.
constexpr INT kMost = std::numeric_limits<INT>::max();

// Runs read on every child element of group in document order; stops at
// the first failure.
template <typename Read>
[[nodiscard]] HRESULT ForEachSetting(const tinyxml2::XMLElement& group, Read read) {
  // Visits elements only, so text and comments between them are skipped. A group without child
  // elements gives S_OK and leaves the record as it was.
  for (const auto* child = group.FirstChildElement(); child; child = child->NextSiblingElement()) {
    // Success codes other than S_OK also let the loop go on, and the loop then reports S_OK.
    const HRESULT hr = read(*child);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// An output video format element; S_OK without a change for any other.
[[nodiscard]] HRESULT ReadVideoFormatElement(ITeskLogger& log, const tinyxml2::XMLElement& element,
                                             _TeskEncodeVideoFormatInfo& format) {
  // Branches that can refuse a value return at once. The plain ReadNumber branches pass no limits
  // and fall through the remaining name tests to S_OK.
  if (NameIs(element, "framesize"))
    return ReadPair(log, element, "width", "height", format.width, format.height, 1, kMostFrameSide);
  if (NameIs(element, "dar")) return ReadPair(log, element, "x", "y", format.dar_x, format.dar_y, 1, kMostAspectTerm);
  if (NameIs(element, "darConversion")) ReadNumber(element, format.dar_conversion);
  if (NameIs(element, "fieldOrder")) ReadNumber(element, format.field_order);
  if (NameIs(element, "framerate")) {
    // Read into copies, so that a rate refused below leaves the record's old pair intact. They
    // start from the current values, which a term not set by the file therefore keeps.
    INT numerator = format.frame_rate_numerator;
    INT denominator = format.frame_rate_denominator;
    const HRESULT hr = ReadPair(log, element, "numerator", "denominator", numerator, denominator, 1, kMostRateTerm);
    if (FAILED(hr)) return hr;
    // Only a changed pair is measured against the limit; the rate the record started with is
    // accepted as it is.
    if (numerator != format.frame_rate_numerator || denominator != format.frame_rate_denominator) {
      // Multiplying instead of dividing keeps the test exact. 30000/1001 passes, as 30000 is below
      // 300 * 1001 = 300300. 601/2 is refused, as 601 exceeds 600, although the whole number
      // reported for it is 300.
      if (numerator > static_cast<std::int64_t>(kMostFramesPerSecond) * denominator)
        return RefuseValue(log, "framerate", numerator / denominator);
      // Both terms are stored together, after every check has passed.
      format.frame_rate_numerator = numerator;
      format.frame_rate_denominator = denominator;
    }
  }
  return S_OK;
}

// The level is a separate output because it is not part of the format record. It is the only one
// of these four values read without a range.
[[nodiscard]] HRESULT ReadAudioFormatElement(ITeskLogger& log, const tinyxml2::XMLElement& element,
                                             _TeskEncodeAudioFormatInfo& format, INT& level) {
  if (NameIs(element, "audioChannel"))
    return ReadNumberInRange(log, element, format.audio_channels, 1, kMostChannels, true);
  if (NameIs(element, "samplesPerSec"))
    return ReadNumberInRange(log, element, format.audio_samples_per_sec, kFewestSamplesPerSec, kMostSamplesPerSec,
                             true);
  if (NameIs(element, "bitsPerSample"))
    return ReadNumberInRange(log, element, format.audio_bits_per_sample, kFewestBitsPerSample, kMostBitsPerSample,
                             true);
  if (NameIs(element, "audioLevelDBx10")) ReadNumber(element, level);
  return S_OK;
}

// The fields H.264, HEVC and MPEG-2 video share.
template <typename Record>
[[nodiscard]] HRESULT ReadCodedVideo(ITeskLogger& log, const tinyxml2::XMLElement& video, Record& record,
                                     _TeskEncodeVideoFormatInfo& format) {
  // A template because the record types are unrelated but name these fields alike; a further
  // record type must have all six. Elements not claimed here go on to the output format reader, so
  // codec and format settings may be mixed in any order within "video".
  return ForEachSetting(video, [&](const tinyxml2::XMLElement& element) {
    if (NameIs(element, "vbr")) ReadNumber(element, record.RateControlMode);
    if (NameIs(element, "bitrate")) return ReadKilobits(log, element, record.Bitrate);
    if (NameIs(element, "maxbitrate")) return ReadKilobits(log, element, record.MaxBitrate);
    if (NameIs(element, "profile")) ReadNumber(element, record.Profile);
    if (NameIs(element, "level")) ReadNumber(element, record.Level);
    if (NameIs(element, "quality")) ReadNumber(element, record.EncodeQuality);
    return ReadVideoFormatElement(log, element, format);
  });
}

// The split limits, which the multiplexers compare with file sizes and
// times: never negative.
[[nodiscard]] HRESULT ReadSplit(ITeskLogger& log, const tinyxml2::XMLElement& element, INT& sizeMB, INT& durationSec) {
  // Zero is the lower limit, so -1 stops the whole read. Callers use this as their last step,
  // which makes S_OK the answer for unknown names too.
  if (NameIs(element, "fileSplitSizeMB")) return ReadNumberInRange(log, element, sizeMB, 0, kMost);
  if (NameIs(element, "fileSplitDurationSec")) return ReadNumberInRange(log, element, durationSec, 0, kMost);
  return S_OK;
}

}  // namespace

HRESULT ReadVideoFormat(ITeskLogger& log, const tinyxml2::XMLElement& video, _TeskEncodeVideoFormatInfo& format) {
  return ForEachSetting(
      video, [&](const tinyxml2::XMLElement& element) { return ReadVideoFormatElement(log, element, format); });
}

// This overload and the next differ only in the record type, which picks the instance of
// ReadCodedVideo.
HRESULT ReadVideoSettings(ITeskLogger& log, const tinyxml2::XMLElement& video, TeskAvcEncodeParam& record,
                          _TeskEncodeVideoFormatInfo& format) {
  return ReadCodedVideo(log, video, record, format);
}

HRESULT ReadVideoSettings(ITeskLogger& log, const tinyxml2::XMLElement& video, TeskVideoEncodeParam& record,
                          _TeskEncodeVideoFormatInfo& format) {
  return ReadCodedVideo(log, video, record, format);
}

HRESULT ReadVideoSettings(ITeskLogger& log, const tinyxml2::XMLElement& video, TeskWmvEncodeParam& record,
                          _TeskEncodeVideoFormatInfo& format) {
  return ForEachSetting(video, [&](const tinyxml2::XMLElement& element) {
    // Has its own list instead of ReadCodedVideo because the record has other fields. "vbr",
    // "maxbitrate", "profile" and "level" are therefore ignored here, while "quality" and
    // "vbrQuality" fill two separate fields.
    if (NameIs(element, "wvc1")) ReadNumber(element, record.bUseWVC1);
    if (NameIs(element, "bitrate")) return ReadKilobits(log, element, record.Bitrate);
    if (NameIs(element, "quality")) ReadNumber(element, record.EncodeQuality);
    if (NameIs(element, "qualityBasedVbr")) ReadNumber(element, record.bUseQualityBasedVBR);
    if (NameIs(element, "vbrQuality")) ReadNumber(element, record.VBRQuality);
    return ReadVideoFormatElement(log, element, format);
  });
}

// Takes no output format record: "framesize" or "framerate" in such a preset has no effect, and
// "videoStandard" is read instead.
HRESULT ReadVideoSettings(ITeskLogger& log, const tinyxml2::XMLElement& video, DvdIsoVideoParam& record) {
  return ForEachSetting(video, [&](const tinyxml2::XMLElement& element) {
    if (NameIs(element, "vbr")) ReadNumber(element, record.RateControlMode);
    if (NameIs(element, "bitrate")) return ReadKilobits(log, element, record.Bitrate);
    if (NameIs(element, "maxbitrate")) return ReadKilobits(log, element, record.MaxBitrate);
    if (NameIs(element, "videoStandard")) ReadNumber(element, record.VideoStandard);
    return S_OK;
  });
}

HRESULT ReadAudioFormat(ITeskLogger& log, const tinyxml2::XMLElement& audio, _TeskEncodeAudioFormatInfo& format,
                        INT& level) {
  return ForEachSetting(
      audio, [&](const tinyxml2::XMLElement& element) { return ReadAudioFormatElement(log, element, format, level); });
}

HRESULT ReadAudioSettings(ITeskLogger& log, const tinyxml2::XMLElement& audio, TeskAacEncodeParam& record,
                          _TeskEncodeAudioFormatInfo& format, INT& level) {
  return ForEachSetting(audio, [&](const tinyxml2::XMLElement& element) {
    if (NameIs(element, "bitrate")) return ReadKilobits(log, element, record.Bitrate);
    if (NameIs(element, "profile")) ReadNumber(element, record.Profile);
    // The element is called "level" as in the video group, but here it sets the stereo mode. The
    // audio level comes from "audioLevelDBx10", through the call below.
    if (NameIs(element, "level")) ReadNumber(element, record.StereoMode);
    return ReadAudioFormatElement(log, element, format, level);
  });
}

HRESULT ReadAudioSettings(ITeskLogger& log, const tinyxml2::XMLElement& audio, TeskWmaEncodeParam& record,
                          _TeskEncodeAudioFormatInfo& format, INT& level) {
  // Of the encoder's own settings only the bit rate is read; a "profile" in this group is ignored.
  return ForEachSetting(audio, [&](const tinyxml2::XMLElement& element) {
    if (NameIs(element, "bitrate")) return ReadKilobits(log, element, record.Bitrate);
    return ReadAudioFormatElement(log, element, format, level);
  });
}

HRESULT ReadAudioSettings(ITeskLogger& log, const tinyxml2::XMLElement& audio, DvdIsoAudioParam& record) {
  return ForEachSetting(audio, [&](const tinyxml2::XMLElement& element) {
    if (NameIs(element, "bitrate")) return ReadKilobits(log, element, record.Bitrate);
    // Here "profile" selects the audio codec, unlike in the AAC group, where it sets the encoder's
    // profile.
    if (NameIs(element, "profile")) ReadNumber(element, record.AudioCodec);
    return S_OK;
  });
}

HRESULT ReadContainerSettings(ITeskLogger& log, const tinyxml2::XMLElement& container, TeskMp4ContainerParam& record) {
  return ForEachSetting(container, [&](const tinyxml2::XMLElement& element) {
    // The buffer's length goes along as the limit for the text. Without an "ext" element FileExt
    // keeps the extension it started with, which comes from the format's table row.
    if (NameIs(element, "ext")) return ReadFileExt(log, element, record.FileExt, TESK_FILE_EXT_LENGTH);
    if (NameIs(element, "mp4MultiplexerType")) ReadNumber(element, record.MultiplexerType);
    // The file's name for this setting differs from the field's: "mp4MuxMode" is stored as the
    // time stamp switch.
    if (NameIs(element, "mp4MuxMode")) ReadNumber(element, record.bUseTimeStamp);
    return ReadSplit(log, element, record.FileSplitSizeMB, record.FileSplitDurationSec);
  });
}

HRESULT ReadContainerSettings(ITeskLogger& log, const tinyxml2::XMLElement& container, TeskMptsContainerParam& record) {
  return ForEachSetting(container, [&](const tinyxml2::XMLElement& element) {
    if (NameIs(element, "ext")) return ReadFileExt(log, element, record.FileExt, TESK_FILE_EXT_LENGTH);
    // Belongs to the multiplexer. The "vbr" of the "video" element is a different setting, stored
    // as the encoder's RateControlMode.
    if (NameIs(element, "vbr")) ReadNumber(element, record.bUseVBR);
    return ReadSplit(log, element, record.FileSplitSizeMB, record.FileSplitDurationSec);
  });
}

HRESULT ReadContainerSettings(ITeskLogger& log, const tinyxml2::XMLElement& container, TeskWmvContainerParam& record) {
  return ForEachSetting(container, [&](const tinyxml2::XMLElement& element) {
    if (NameIs(element, "ext")) return ReadFileExt(log, element, record.FileExt, TESK_FILE_EXT_LENGTH);
    return ReadSplit(log, element, record.FileSplitSizeMB, record.FileSplitDurationSec);
  });
}

HRESULT ReadContainerSettings(ITeskLogger& log, const tinyxml2::XMLElement& container,
                              HlsPresetContainerParam& record) {
  return ForEachSetting(container, [&](const tinyxml2::XMLElement& element) {
    // The only setting taken for this container; split limits in the file are ignored.
    if (NameIs(element, "ext")) return ReadFileExt(log, element, record.FileExt, TESK_FILE_EXT_LENGTH);
    return S_OK;
  });
}

HRESULT ReadContainerSettings(ITeskLogger& log, const tinyxml2::XMLElement& container, DvdIsoContainerParam& record) {
  return ForEachSetting(container, [&](const tinyxml2::XMLElement& element) {
    if (NameIs(element, "ext")) return ReadFileExt(log, element, record.FileExt, TESK_FILE_EXT_LENGTH);
    if (NameIs(element, "volumeLabel")) return ReadText(log, element, record.VolumeLabel, TESK_VOLUME_LABEL_LENGTH);
    // The same element name as the split size of other containers, but here its number is stored
    // as the disc layer setting. It therefore bypasses ReadSplit and its range, and
    // "fileSplitDurationSec" is not read at all.
    if (NameIs(element, "fileSplitSizeMB")) ReadNumber(element, record.DvdLayer);
    return S_OK;
  });
}

}  // namespace presetfile
