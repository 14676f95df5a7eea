/*
 * Translates Media Foundation identifiers into the reader's own codes with plain lookups. Subtypes
 * become a video format code or an audio coding, and colour attribute numbers become H.273 codes,
 * each with a fixed answer for values that are not listed.
 */
#include "RovaReader/matroska/MkvStreamFormat.h"

#include "RovaReader/hardwaredecoders/VideoDecoderFactories.h"

namespace mf = platform::mf;

namespace {
constexpr INT kUnspecified = 2;
}  // namespace

// Several subtypes can name one coding, such as H264 and H264_ES, and they share a code here.
// Callers must take 0 as a stream they cannot decode.
UINT MkvVideoFormatCode(REFGUID subtype) {
  if (subtype == mf::MFVideoFormat_H264 || subtype == mf::MFVideoFormat_H264_ES) return kVideoFormatH264;
  if (subtype == mf::MFVideoFormat_H265 || subtype == mf::MFVideoFormat_HEVC || subtype == mf::MFVideoFormat_HEVC_ES)
    return kVideoFormatHevc;
  if (subtype == mf::MFVideoFormat_VP80) return kVideoFormatVp8;
  if (subtype == mf::MFVideoFormat_VP90) return kVideoFormatVp9;
  if (subtype == mf::MFVideoFormat_AV1) return kVideoFormatAv1;
  if (subtype == mf::MFVideoFormat_MP4V) return kVideoFormatMpeg4;
  if (subtype == mf::MFVideoFormat_MJPG) return kVideoFormatMotionJpeg;
  return 0;
}

AudioCoding MkvAudioCoding(REFGUID subtype) {
  if (subtype == mf::MFAudioFormat_AAC) return AudioCoding::Aac;
  if (subtype == mf::MFAudioFormat_MP3 || subtype == mf::MFAudioFormat_MPEG) return AudioCoding::MpegAudio;
  if (subtype == mf::MFAudioFormat_Opus) return AudioCoding::Opus;
  return AudioCoding::Unsupported;
}

// The two numberings overlap without agreeing, so values cannot be passed through: input 2 becomes
// 1, while 2 as a result means unspecified.
INT PrimariesFromMF(UINT value) {
  switch (value) {
    case 2:
      return 1;
    case 3:
      return 4;
    case 4:
      return 5;
    case 5:
      return 6;
    case 6:
      return 7;
    case 7:
      return 22;
    case 9:
      return 9;
    default:
      return kUnspecified;
  }
}

// The mapping cannot be reversed, because inputs such as 5 and 11 share the result 1.
INT TransferFromMF(UINT value) {
  switch (value) {
    case 5:
    case 11:
      return 1;
    case 6:
      return 7;
    case 7:
      return 11;
    case 9:
      return 9;
    case 10:
      return 10;
    case 12:
    case 13:
      return 14;
    case 15:
      return 16;
    case 16:
      return 18;
    default:
      return kUnspecified;
  }
}

INT MatrixFromMF(UINT value) {
  switch (value) {
    case 1:
      return 1;
    case 2:
      return 5;
    case 3:
      return 7;
    case 4:
    case 5:
      return 10;
    default:
      return kUnspecified;
  }
}

// Every value other than 1, including an unknown one, gives 0.
INT RangeFromMF(UINT value) { return value == 1 ? 1 : 0; }
