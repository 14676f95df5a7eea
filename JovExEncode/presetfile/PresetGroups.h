#pragma once
// The settings elements of the "video", "audio" and "container" elements of
// a preset file, read into their records. Each reader applies the group's
// children in document order, so the last occurrence of an element wins;
// elements of other names are ignored. A value outside its range stops the
// read with an Error line and E_FAIL.

#include <tinyxml2.h>

#include "TeskDBPresetRecords.h"
#include "TeskLogger.h"

namespace presetfile {

// The output video format elements alone (the Video for Windows and ProRes
// formats read nothing else from "video").
[[nodiscard]] HRESULT ReadVideoFormat(ITeskLogger& log, const tinyxml2::XMLElement& video,
                                      _TeskEncodeVideoFormatInfo& format);
// H.264, HEVC and MPEG-2 video, with the output video format elements.
[[nodiscard]] HRESULT ReadVideoSettings(ITeskLogger& log, const tinyxml2::XMLElement& video, TeskAvcEncodeParam& record,
                                        _TeskEncodeVideoFormatInfo& format);
[[nodiscard]] HRESULT ReadVideoSettings(ITeskLogger& log, const tinyxml2::XMLElement& video,
                                        TeskVideoEncodeParam& record, _TeskEncodeVideoFormatInfo& format);
[[nodiscard]] HRESULT ReadVideoSettings(ITeskLogger& log, const tinyxml2::XMLElement& video, TeskWmvEncodeParam& record,
                                        _TeskEncodeVideoFormatInfo& format);
[[nodiscard]] HRESULT ReadVideoSettings(ITeskLogger& log, const tinyxml2::XMLElement& video, DvdIsoVideoParam& record);

// The audio format elements alone (the PCM formats read nothing else from
// "audio").
[[nodiscard]] HRESULT ReadAudioFormat(ITeskLogger& log, const tinyxml2::XMLElement& audio,
                                      _TeskEncodeAudioFormatInfo& format, INT& level);
[[nodiscard]] HRESULT ReadAudioSettings(ITeskLogger& log, const tinyxml2::XMLElement& audio, TeskAacEncodeParam& record,
                                        _TeskEncodeAudioFormatInfo& format, INT& level);
[[nodiscard]] HRESULT ReadAudioSettings(ITeskLogger& log, const tinyxml2::XMLElement& audio, TeskWmaEncodeParam& record,
                                        _TeskEncodeAudioFormatInfo& format, INT& level);
[[nodiscard]] HRESULT ReadAudioSettings(ITeskLogger& log, const tinyxml2::XMLElement& audio, DvdIsoAudioParam& record);

[[nodiscard]] HRESULT ReadContainerSettings(ITeskLogger& log, const tinyxml2::XMLElement& container,
                                            TeskMp4ContainerParam& record);
[[nodiscard]] HRESULT ReadContainerSettings(ITeskLogger& log, const tinyxml2::XMLElement& container,
                                            TeskMptsContainerParam& record);
// Windows Media, AVI, MXF and MOV.
[[nodiscard]] HRESULT ReadContainerSettings(ITeskLogger& log, const tinyxml2::XMLElement& container,
                                            TeskWmvContainerParam& record);
[[nodiscard]] HRESULT ReadContainerSettings(ITeskLogger& log, const tinyxml2::XMLElement& container,
                                            HlsPresetContainerParam& record);
[[nodiscard]] HRESULT ReadContainerSettings(ITeskLogger& log, const tinyxml2::XMLElement& container,
                                            DvdIsoContainerParam& record);

}  // namespace presetfile
