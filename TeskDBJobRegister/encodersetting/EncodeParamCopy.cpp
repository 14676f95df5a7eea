/*
 * Chooses by format code the type as which an untyped settings record is copied, so that the
 * preset owns the copy and can delete it as that same type. Video, audio and container each have a
 * table of code ranges and copy functions, and Keep searches the one it is given. A row with the
 * wrong type would make the copy read the wrong number of bytes.
 */
#include "TeskDBJobRegister/encodersetting/EncodeParamCopy.h"

#include <span>

#include "RovaFileReader.h"
#include "TeskEncodeParam.h"

namespace {

using Copier = EncodeParamRecord (*)(const void*);

// The codes from first to last name a record that copy makes; a null copy
// keeps the code without a record.
struct CodeRecord {
  // Both ends belong to the range, so a row for a single code repeats it.
  UINT first;
  UINT last;
  Copier copy;
};

// A range gives one record type to every code inside it, so a new codec numbered within a range
// takes that type without a row of its own.
constexpr CodeRecord kVideo[] = {
    {RovaVideo_Mpeg, RovaVideo_Mpeg, CopyEncodeParam<TeskM2vEncodeParam>},
    {RovaVideo_H264, RovaVideo_H264, CopyEncodeParam<TeskAvcEncodeParam>},
    {RovaVideo_WindowsMedia, RovaVideo_WindowsMedia, CopyEncodeParam<TeskWmvEncodeParam>},
    {RovaVideo_GrassValleyDv, RovaVideo_GrassValleyLossless, CopyEncodeParam<TeskVfwEncodeParam>},
    {RovaVideo_GrassValleyHqx, RovaVideo_GrassValleyHqx, CopyEncodeParam<TeskVfwEncodeParam>},
    {RovaVideo_MotionJpeg, RovaVideo_MotionJpeg, CopyEncodeParam<TeskMJpegEncodeParam>},
    {RovaVideo_Hevc, RovaVideo_Hevc, CopyEncodeParam<TeskHevcEncodeParam>},
    {RovaVideo_Vp9, RovaVideo_Vp9, CopyEncodeParam<TeskVp9EncodeParam>},
    {RovaVideo_Av1, RovaVideo_Av1, CopyEncodeParam<TeskAv1EncodeParam>},
    {RovaVideo_StillUnknown, RovaVideo_Jpeg2000, CopyEncodeParam<TeskStillEncodeParam>},
    // Still codec number 255.
    {0x10001101, 0x10001101, CopyEncodeParam<TeskStillEncodeParam>},
    {RovaVideo_None, RovaVideo_None, nullptr},
};

// PCM and none have rows although they carry no record, because without a row they would be turned
// into RovaAudio_Unknown.
constexpr CodeRecord kAudio[] = {
    {RovaAudio_Mpeg, RovaAudio_Mpeg, CopyEncodeParam<TeskMpaEncodeParam>},
    {RovaAudio_Aac, RovaAudio_Aac, CopyEncodeParam<TeskAacEncodeParam>},
    {RovaAudio_WindowsMedia, RovaAudio_WindowsMedia, CopyEncodeParam<TeskWmaEncodeParam>},
    {RovaAudio_Opus, RovaAudio_Opus, CopyEncodeParam<TeskOpusEncodeParam>},
    {RovaAudio_Pcm, RovaAudio_Pcm, nullptr},
    {RovaAudio_None, RovaAudio_None, nullptr},
};

// AVI takes its container settings in the Windows Media record, and
// Matroska in the WebM one, whose profile of Matroska it is.
constexpr CodeRecord kContainer[] = {
    {RovaContainer_MpegPs, RovaContainer_MpegPs, CopyEncodeParam<TeskM2psContainerParam>},
    {RovaContainer_MpegTs, RovaContainer_MpegTs, CopyEncodeParam<TeskMptsContainerParam>},
    {RovaContainer_Mp4, RovaContainer_Mp4, CopyEncodeParam<TeskMp4ContainerParam>},
    {RovaContainer_Avi, RovaContainer_Avi, CopyEncodeParam<TeskWmvContainerParam>},
    {RovaContainer_WindowsMedia, RovaContainer_WindowsMedia, CopyEncodeParam<TeskWmvContainerParam>},
    {RovaContainer_Still, RovaContainer_Still, CopyEncodeParam<TeskStillContainerParam>},
    {RovaContainer_Matroska, RovaContainer_Matroska, CopyEncodeParam<TeskWebmContainerParam>},
    {RovaContainer_Webm, RovaContainer_Webm, CopyEncodeParam<TeskWebmContainerParam>},
    {RovaContainer_Wave, RovaContainer_Wave, CopyEncodeParam<TeskWaveContainerParam>},
};

// No size is passed, so record must point to at least a whole record of the type paired with the
// code.
KeptEncodeParam Keep(std::span<const CodeRecord> table, UINT none, INT code, const void* record) {
  // As unsigned, a code with the top bit set counts as a large value and not as one below every
  // range.
  const UINT value = static_cast<UINT>(code);
  for (const CodeRecord& entry : table) {
    if (value < entry.first || value > entry.last) continue;
    // H264 with a null record stays H264 without one, and PCM ignores any record given. The empty
    // record's null deleter is not called, since unique_ptr skips it for a null pointer.
    if (!entry.copy || !record) return {code};
    return {code, entry.copy(record)};
  }
  // The record is dropped as well, because its type and so its size are not known.
  return {static_cast<INT>(none)};
}

}  // namespace

KeptEncodeParam KeepVideoEncodeParam(INT code, const void* record) {
  return Keep(kVideo, RovaVideo_Unknown, code, record);
}

KeptEncodeParam KeepAudioEncodeParam(INT code, const void* record) {
  return Keep(kAudio, RovaAudio_Unknown, code, record);
}

// Each row of this table has a copy function, so a listed container lacks a record only when none
// was given.
KeptEncodeParam KeepContainerParam(INT code, const void* record) {
  return Keep(kContainer, RovaContainer_Unknown, code, record);
}
