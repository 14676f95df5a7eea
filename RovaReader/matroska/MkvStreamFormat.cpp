#include "RovaReader/matroska/MkvStreamFormat.h"

#include <numeric>

#include "RovaReader/hardwaredecoders/VideoDecoderFactories.h"

namespace mf = platform::mf;

namespace {

constexpr INT kUnspecified = 2;

struct FixedAspect {
  INT width;
  INT height;
  UINT pixelX;
  UINT pixelY;
  INT aspectX;
  INT aspectY;
};

// Standard-definition and a few other sizes whose pixel shapes stand for a
// display shape that the plain product would miss by a little.
constexpr FixedAspect kFixedAspects[] = {
    {720, 480, 10, 11, 4, 3}, {720, 480, 9, 10, 4, 3},   {720, 480, 40, 33, 16, 9}, {720, 480, 6, 5, 16, 9},
    {720, 576, 12, 11, 4, 3}, {720, 576, 16, 11, 16, 9}, {480, 480, 15, 11, 4, 3},  {480, 480, 20, 11, 16, 9},
    {480, 576, 18, 11, 4, 3}, {480, 576, 24, 11, 16, 9}, {960, 720, 1, 1, 16, 9},   {4096, 2160, 1, 1, 19, 10},
};

}  // namespace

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

bool DisplayAspectFromPixelAspect(INT width, INT height, UINT pixelX, UINT pixelY, INT* aspectX, INT* aspectY) {
  if (pixelX == 0 || pixelY == 0) return false;
  const UINT divisor = std::gcd(pixelX, pixelY);
  pixelX /= divisor;
  pixelY /= divisor;
  for (const FixedAspect& fixed : kFixedAspects) {
    if (fixed.width == width && fixed.height == height && fixed.pixelX == pixelX && fixed.pixelY == pixelY) {
      *aspectX = fixed.aspectX;
      *aspectY = fixed.aspectY;
      return true;
    }
  }
  const INT64 x = static_cast<INT64>(width) * pixelX;
  const INT64 y = static_cast<INT64>(height) * pixelY;
  if (x == 0) {
    *aspectX = 0;
    *aspectY = 1;
    return true;
  }
  const INT64 common = std::gcd(x, y);
  *aspectX = static_cast<INT>(x / common);
  *aspectY = static_cast<INT>(y / common);
  return true;
}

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

INT RangeFromMF(UINT value) { return value == 1 ? 1 : 0; }
