/*
 * Turns engine data into the records the muxer library reads and keeps no state between calls. One
 * record describes the output file and its status callback, one the video as stream 0 and one the
 * audio as stream 1; after that each access unit becomes a sample record. The records hold the
 * caller's pointers rather than copies, and the format pointers are used unchecked, so they must
 * not be null. Library failures come back through a mapping to engine codes.
 */
#include "TeskEncEngine/paxmp4/PaxMp4Records.h"

#include <algorithm>

#include "TeskEncodeResult.h"

namespace {

constexpr std::uint32_t kVideoTypeMpeg2 = 18;
constexpr std::uint32_t kVideoTypeH264 = 384;

// Field order of the video format: 0 top first, 1 bottom first.
std::uint32_t InterlaceOf(INT fieldOrder) {
  switch (fieldOrder) {
    case 0:
      return 2;
    case 1:
      return 3;
    default:
      return 0;
  }
}

// Euclid's algorithm. When one argument is 0 the other is returned; 0 and 0 give 0, which the
// caller must test before dividing.
std::uint64_t Gcd(std::uint64_t a, std::uint64_t b) {
  while (a != 0) {
    const std::uint64_t rest = b % a;
    b = a;
    a = rest;
  }
  return b;
}

}  // namespace

tagZemSystemStreamInfo PaxMp4SystemInfo(const wchar_t* path, bool fastStart, ZemStatusCallback callback,
                                        void* context) {
  tagZemSystemStreamInfo info{};
  info.pOutputPath = path;
  info.OutputType = ZemOutput_Mp4;
  info.Flags = fastStart ? kPaxMp4FlagsFastStart : kPaxMp4FlagsMovieAtEnd;
  info.pfnStatus = callback;
  info.pStatusContext = context;
  info.SplitSizeKB = 0x3FFFFF;
  info.SplitNaming = 0;
  info.Mp4ExtraValue = 0x10000;
  return info;
}

bool PaxMp4VideoInfo(TeskCodecType codec, IRovaVideoInfo* format, INT bitrate, INT expectedDurationMs,
                     tagZemVideoStreamInfo& out) {
  // Cleared before the codec test, so a refused codec leaves a zeroed record, not a half-filled
  // one.
  out = {};
  if (codec == TeskCodec_Mpeg2Video)
    out.VideoType = kVideoTypeMpeg2;
  else if (codec == TeskCodec_H264)
    out.VideoType = kVideoTypeH264;
  else
    return false;
  out.Size = sizeof(tagZemVideoStreamInfo);
  out.StreamId = 0;
  out.VideoSubtype = 2;
  out.Unused16 = -1;
  out.Interlace = InterlaceOf(format->GetFieldOrder());
  const auto width = static_cast<std::uint32_t>(format->GetWidth());
  const auto height = static_cast<std::uint32_t>(format->GetHeight());
  out.CodedWidth = width;
  out.CodedHeight = height;
  out.DisplayWidth = width;
  out.DisplayHeight = (width == 1920 || width == 1440) && height == 1088 ? 1080 : height;
  out.BitRate = static_cast<std::uint32_t>(bitrate);
  // A known length sizes the room kept for the index in front of a
  // fast-start file by the job's own pictures, not by a whole file of the
  // library's split size at this bit rate.
  out.Duration = static_cast<std::uint64_t>(std::max(expectedDurationMs, 0)) * 90;
  const UINT64 aspect = format->GetDisplayAspectRatio();
  // Cross-multiplied in 64 bits and then reduced. For 1440x1088 at 16:9 the shown height is 1080,
  // so x = 16 * 1080 = 17280 and y = 1440 * 9 = 12960; their divisor 4320 gives 4:3.
  const std::uint64_t x = std::uint64_t(static_cast<UINT>(RovaPairFirst(aspect))) * out.DisplayHeight;
  const std::uint64_t y = std::uint64_t(out.DisplayWidth) * static_cast<UINT>(RovaPairSecond(aspect));
  const std::uint64_t divisor = Gcd(x, y);
  out.AspectX = divisor == 0 ? 0 : static_cast<std::uint32_t>(x / divisor);
  out.AspectY = divisor == 0 ? 0 : static_cast<std::uint32_t>(y / divisor);
  const UINT64 rate = format->GetFrameRate();
  out.FrameRateNumerator = static_cast<std::uint32_t>(RovaPairFirst(rate));
  out.FrameRateDenominator = static_cast<std::uint32_t>(RovaPairSecond(rate));
  return true;
}

tagZemAudioStreamInfo PaxMp4AudioInfo(IRovaAudioInfo* format, INT bitrate) {
  tagZemAudioStreamInfo info{};
  info.Size = sizeof(tagZemAudioStreamInfo);
  info.StreamId = 1;
  info.Channels = static_cast<std::uint32_t>(std::min(format->GetChannels(), 2));
  info.BitsPerSample = static_cast<std::uint32_t>(format->GetBitsPerSample());
  info.SamplingRate = static_cast<std::uint32_t>(format->GetSamplesPerSec());
  info.BitRate = static_cast<std::uint32_t>(bitrate);
  info.AudioType = kZemAudioTypeAdts;
  info.AudioSubtype = 0;
  return info;
}

// Only the pointer to the bytes is stored. A time of 900900 becomes (900900 + 27000000) / 300 =
// 93003.
tagZemMediaSample PaxMp4Sample(bool video, std::int64_t time27MHz, const BYTE* data, UINT length) {
  return {
      sizeof(tagZemMediaSample), video ? 0u : 8u, PaxMp4Pts(time27MHz), -1, data, static_cast<std::int32_t>(length), 0};
}

// Meant for failures only: a success code would also fall through to the last return.
HRESULT PaxMp4EngineCode(HRESULT failure) {
  if (failure == ZEM_E_DISK_FULL) return TESK_E_DISK_FULL;
  if (failure == ZEM_E_WRITE_FAULT) return TESK_E_WRITE_FILE;
  return TESK_E_MUXER_REFUSED;
}
