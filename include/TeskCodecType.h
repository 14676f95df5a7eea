#pragma once
// The codec an encoder produces, as its GetCodecType reports it and the
// multiplexers switch on it. The values are the media format codes of the
// reader side (RovaMediaFormatCode), so a file read back names the same codec.

#include "platform/win/Types.h"

enum TeskCodecType : UINT {
  TeskCodec_UnknownVideo = 0x10000000,
  TeskCodec_Mpeg2Video = 0x10000001,
  TeskCodec_H264 = 0x10000002,
  TeskCodec_WindowsMediaVideo = 0x10000004,
  TeskCodec_GrassValleyDv = 0x10000005,
  TeskCodec_GrassValleyHq = 0x10000006,
  TeskCodec_GrassValleyLossless = 0x10000007,
  TeskCodec_MotionJpeg = 0x10000009,
  TeskCodec_GrassValleyHqx = 0x10000012,
  TeskCodec_Hevc = 0x10000015,
  TeskCodec_Vp9 = 0x10000017,
  TeskCodec_Av1 = 0x10000018,
  // Numbered stills: the first of six codes, one per still codec number.
  TeskCodec_StillBmp = 0x10001001,
  TeskCodec_StillJpeg = 0x10001002,
  TeskCodec_StillPng = 0x10001003,
  TeskCodec_StillTiff = 0x10001005,
  TeskCodec_MpegAudio = 0x20000001,
  TeskCodec_Aac = 0x20000002,
  TeskCodec_Pcm = 0x20000004,
  TeskCodec_WindowsMediaAudio = 0x20000005,
  TeskCodec_Opus = 0x20000008,
};

// The still codec numbers 0 to 5 of TeskStillEncodeParam::StillCodec.
constexpr int TESK_STILL_CODEC_COUNT = 6;
constexpr TeskCodecType TeskStillCodecType(int stillCodec) noexcept {
  return static_cast<TeskCodecType>(TeskCodec_StillBmp + static_cast<UINT>(stillCodec));
}
