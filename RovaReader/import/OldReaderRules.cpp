/*
 * Maps the numeric fields of the older reader's information record to this program's codes and
 * ratios. The four conversions are independent and keep no state. Each gives an answer for values
 * it does not list: an unknown code for containers and audio, a ratio chosen by picture height for
 * the aspect, and a field order settled by the flags alone.
 */
#include "RovaReader/import/OldReaderRules.h"

#include <cwctype>
#include <numeric>

#include "platform/text/Path.h"

namespace {

bool HasMpegAudioExtension(const std::wstring& path) {
  std::wstring extension = platform::WideFromPath(platform::PathFromWide(path).extension());
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return extension == L".mp3" || extension == L".mp2" || extension == L".mpa";
}

}  // namespace

UINT OldReaderContainerCode(INT streamType, const std::wstring& path) {
  switch (streamType) {
    case 0:
      // Only stream type 0 looks at the path; for the other types the extension has no say.
      return HasMpegAudioExtension(path) ? RovaContainer_MpegAudio : RovaContainer_Unknown;
    case 1:
    case 2:
      return RovaContainer_MpegPs;
    case 3:
      return RovaContainer_MpegTs;
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 18:
    case 19:
    case 21:
      return RovaContainer_Mxf;
    case 7:
      return RovaContainer_Mp4;
    case 8:
      return RovaContainer_Matroska;
    case 22:
      return RovaContainer_Mov;
    default:
      return RovaContainer_Unknown;
  }
}

INT OldReaderAudioFormatCode(INT audioType) {
  switch (audioType) {
    case 1:
    case 2:
    case 3:
      return RovaAudio_Mpeg;
    case 4:
    case 13:
    case 14:
    case 18:
    case 23:
    case 24:
      return RovaAudio_Pcm;
    case 5:
      return RovaAudio_Ac3;
    case 6:
    case 7:
      return RovaAudio_Aac;
    default:
      // A stream the reader does not know is reported as such, never as
      // format 0.
      return RovaAudio_Unknown;
  }
}

OldReaderAspect OldReaderDisplayAspect(INT aspectInformation, INT width, INT height) {
  const bool wide = (width == 1920 && height == 1080) || (width == 1280 && height == 720);
  switch (aspectInformation) {
    case 1: {
      // Square pixels: the size itself is the ratio, reduced, so 720x576 has divisor 144 and gives
      // 5:4. The divisor is 0 only when both sides are 0, which gives 1:1.
      const INT divisor = std::gcd(width, height);
      return divisor ? OldReaderAspect{width / divisor, height / divisor} : OldReaderAspect{1, 1};
    }
    case 2:
      return wide ? OldReaderAspect{16, 9} : OldReaderAspect{4, 3};
    case 3:
      return {16, 9};
    default:
      return height >= 720 ? OldReaderAspect{16, 9} : OldReaderAspect{1, 1};
  }
}

INT OldReaderFieldOrder(const OldReaderInterlace& interlace) {
  if (interlace.progressive) return 2;
  INT order = interlace.topFieldFirst ? 0 : 1;
  // frameCoded is tested first, so it wins if both indicators are set; with neither, the order
  // stays 1. The height rule below runs last: a frame-coded H.264 picture gets 2 at 720 lines but
  // 0 at 1080.
  if (!interlace.topFieldFirst && interlace.h264) {
    if (interlace.frameCoded) {
      order = 2;
    } else if (interlace.fieldCoded) {
      order = interlace.bottomFieldFirst ? 1 : 0;
    }
  }
  // An interlaced 1080-line picture is always top field first.
  if (interlace.height == 1080) order = 0;
  return order;
}
