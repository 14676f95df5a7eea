/*
 * Turns a numeric format code into display text by checking the code's top four bits against the
 * family the caller expects, then searching a constant table from the start. Both the table and
 * the functions are inline constants or pure lookups, so they share no changing state and calls
 * need no order or lock.
 */
#pragma once
// The display name of each media format code of the reader engine, one
// table for every window that names a format.

#include "RovaMediaFormat.h"

struct RovaMediaFormatName {
  RovaMediaFormatCode code;
  // Points at a string literal, which lives as long as the module: callers may keep it and must
  // not free it.
  const wchar_t* name;
};

// Names are not unique: five codes read "Apple ProRes", and "MPEG Audio" names both an audio and a
// container code, so a name cannot be turned back into its code.
inline constexpr RovaMediaFormatName kRovaMediaFormatNames[] = {
    {RovaVideo_Mpeg, L"MPEG Video"},
    {RovaVideo_H264, L"H.264"},
    {RovaVideo_Dv, L"DV"},
    {RovaVideo_WindowsMedia, L"Windows Media Video"},
    {RovaVideo_GrassValleyDv, L"GrassValley DV"},
    {RovaVideo_GrassValleyHq, L"GrassValley HQ"},
    {RovaVideo_GrassValleyLossless, L"GrassValley Lossless"},
    {RovaVideo_Uncompressed, L"Uncompress"},
    {RovaVideo_MotionJpeg, L"Motion JPEG"},
    {RovaVideo_ProRes1, L"Apple ProRes"},
    {RovaVideo_ProRes2, L"Apple ProRes"},
    {RovaVideo_ProRes3, L"Apple ProRes"},
    {RovaVideo_ProRes4, L"Apple ProRes"},
    {RovaVideo_ProRes5, L"Apple ProRes"},
    {RovaVideo_DvcPro50, L"DVCPRO50"},
    {RovaVideo_DvcProHd, L"DVCPRO HD"},
    {RovaVideo_XdcamHd, L"XDCAM HD"},
    {RovaVideo_GrassValleyHqx, L"GrassValley HQX"},
    {RovaVideo_Mpeg4, L"MPEG4"},
    {RovaVideo_QuickTime, L"QuickTime Video"},
    {RovaVideo_Hevc, L"HEVC"},
    {RovaVideo_Vp8, L"VP8"},
    {RovaVideo_Vp9, L"VP9"},
    {RovaVideo_Av1, L"AV1"},
    {RovaVideo_Vvc, L"VVC"},
    {RovaVideo_Bitmap, L"Bitmap"},
    {RovaVideo_Jpeg, L"JPEG"},
    {RovaVideo_Png, L"PNG"},
    {RovaVideo_Gif, L"GIF"},
    {RovaVideo_Tiff, L"TIFF"},
    {RovaVideo_Jpeg2000, L"JPEG2000"},
    {RovaAudio_Mpeg, L"MPEG Audio"},
    {RovaAudio_Aac, L"AAC"},
    {RovaAudio_Ac3, L"AC3"},
    {RovaAudio_Pcm, L"PCM"},
    {RovaAudio_WindowsMedia, L"Windows Media Audio"},
    {RovaAudio_AppleLossless, L"Apple Lossless"},
    {RovaAudio_QuickTime, L"QuickTime Audio"},
    {RovaAudio_Opus, L"Opus"},
    {RovaContainer_MpegPs, L"MPEG PS"},
    {RovaContainer_MpegTs, L"MPEG TS"},
    {RovaContainer_Mp4, L"MP4"},
    {RovaContainer_Avi, L"AVI"},
    {RovaContainer_WindowsMedia, L"Windows Media"},
    {RovaContainer_Mxf, L"MXF"},
    {RovaContainer_Mov, L"MOV"},
    {RovaContainer_DvdIso, L"DVD ISO"},
    {RovaContainer_M3u8, L"m3u8"},
    {RovaContainer_Still, L"Still File"},
    {RovaContainer_Matroska, L"Matroska Video File"},
    {RovaContainer_Webm, L"Webm"},
    {RovaContainer_Wave, L"WAVE"},
    {RovaContainer_MpegAudio, L"MPEG Audio"},
};

// The family of a code, its top nibble.
enum RovaMediaFormatFamily : UINT {
  RovaFamily_Video = 0x1,  // and still images
  RovaFamily_Audio = 0x2,
  RovaFamily_Container = 0x4,
};

// The shift is unsigned and brings in zeros, so the result is 0 to 15: 0x20000005 gives 2, audio.
inline constexpr UINT RovaMediaFormatFamilyOf(UINT code) { return code >> 28; }

// The name of a code of the family, or null for a code without one.
inline const wchar_t* FindRovaMediaFormatName(UINT code, RovaMediaFormatFamily family) {
  // The family is compared as a whole value, not as a bit mask: 0x10000001 asked for as audio
  // gives 1 against 2, hence null without a search.
  if (RovaMediaFormatFamilyOf(code) != family) return nullptr;
  for (const RovaMediaFormatName& entry : kRovaMediaFormatNames)
    if (entry.code == code) return entry.name;
  // The family fits but no row has the code; callers must test for null before using the text.
  return nullptr;
}
