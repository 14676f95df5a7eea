/*
 * Converts between the engine's records and the multiplexer library's, with no state kept between
 * calls. RemuxZemVideoInfo does most of the work: it checks the kind of video, derives the shown
 * size, reduces the sample aspect ratio with Gcd and takes the frame rate from RemuxZemFrameRate.
 * It also writes to its input, replacing an aspect ratio that has a zero side. Three time units
 * meet here: 100 ns for frame durations, 27 MHz for incoming times, 90 kHz for what the library
 * gets.
 */
#include "TeskRemuxer/paxmp4/ZemRecords.h"

#include <algorithm>

#include "TeskRemuxer.h"

namespace {

constexpr std::int32_t MEDIA_TYPE_MPEG2_VIDEO = 3;
constexpr std::int32_t MEDIA_TYPE_H264 = 10;
constexpr std::uint32_t ZEM_VIDEO_MPEG2 = 18;
constexpr std::uint32_t ZEM_VIDEO_H264 = 384;
constexpr std::uint32_t FLAGS_FAST_START = 0x135;
constexpr std::uint32_t FLAGS_MOVIE_AT_END = 0x137;
constexpr std::uint32_t INTERLACED = 0x1;
constexpr std::uint32_t INTERLACE_SELECT = 0x10;

// Euclid's algorithm. The result is 0 only when both arguments are 0, so a caller that divides by
// it must test for that.
std::uint64_t Gcd(std::uint64_t a, std::uint64_t b) {
  while (b != 0) {
    const std::uint64_t rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

struct KnownRate {
  std::int64_t shortest;
  std::int64_t longest;
  std::uint32_t numerator;
  std::uint32_t denominator;
};

// Durations are whole 100 ns units, so a rate whose exact duration is a fraction is listed with
// both neighbours: 30000/1001 lasts 333666.67 units and is met by 333666 and 333667. Without its
// entry, 333667 would fall to the whole-number division and come out as 29/1.
constexpr KnownRate KNOWN_RATES[] = {
    {166666, 166667, 60, 1}, {166833, 166834, 60000, 1001}, {200000, 200000, 50, 1},
    {333333, 333333, 30, 1}, {333666, 333667, 30000, 1001}, {400000, 400000, 25, 1},
    {416666, 416667, 24, 1}, {417083, 417084, 24000, 1001}, {666666, 666667, 15, 1},
    {800000, 800000, 25, 2},
};

}  // namespace

tagZemSystemStreamInfo RemuxZemSystemInfo(const wchar_t* path, bool fastStart, ZemStatusCallback callback,
                                          void* context) {
  tagZemSystemStreamInfo info{};
  info.pOutputPath = path;
  info.OutputType = ZemOutput_Mp4;
  info.Flags = fastStart ? FLAGS_FAST_START : FLAGS_MOVIE_AT_END;
  info.pfnStatus = callback;
  info.pStatusContext = context;
  info.SplitSizeKB = 0x3FFFFF;
  info.Mp4ExtraValue = 0x10000;
  return info;
}

void RemuxZemFrameRate(std::int64_t duration, std::uint32_t& numerator, std::uint32_t& denominator) {
  for (const KnownRate& rate : KNOWN_RATES) {
    if (duration >= rate.shortest && duration <= rate.longest) {
      numerator = rate.numerator;
      denominator = rate.denominator;
      return;
    }
  }
  // Other durations give whole frames per second, rounded down: 80000 gives 125/1 and 416000 gives
  // 24/1. One longer than a second gives 0/1, as a non-positive one does.
  numerator = duration > 0 && duration <= 10000000 ? static_cast<std::uint32_t>(10000000 / duration) : 0;
  denominator = 1;
}

bool RemuxZemVideoInfo(std::int32_t mediaType, RemuxVideoInfo& description, tagZemVideoStreamInfo& out) {
  // Cleared before the kind is tested, so a false answer leaves a zeroed record and an untouched
  // description.
  out = {};
  if (mediaType == MEDIA_TYPE_MPEG2_VIDEO)
    out.VideoType = ZEM_VIDEO_MPEG2;
  else if (mediaType == MEDIA_TYPE_H264)
    out.VideoType = ZEM_VIDEO_H264;
  else
    return false;
  out.Size = sizeof(tagZemVideoStreamInfo);
  out.VideoSubtype = 2;
  out.Unused16 = -1;
  // Flags 0x1 give 3 and 0x11 give 2; without the low bit the field stays 0, even when 0x10 is
  // set.
  if (description.interlaceFlags & INTERLACED) out.Interlace = description.interlaceFlags & INTERLACE_SELECT ? 2 : 3;
  out.CodedWidth = description.width;
  out.CodedHeight = description.height;
  out.DisplayWidth = description.width;
  out.DisplayHeight = (description.width == 1920 || description.width == 1440) && description.height == 1088
                          ? 1080
                          : description.height;
  out.BitRate = description.bitrate;
  // A known section sizes the room kept for the index in front of a
  // fast-start file by its own pictures, not by a whole split-size file.
  out.Duration = static_cast<std::uint64_t>(std::max<std::int64_t>(description.sectionLength, 0) / 300);

  if (description.aspectX == 0 || description.aspectY == 0) {
    description.aspectX = 1;
    description.aspectY = 1;
  }
  // 1:1 stands for square samples, not for a square picture: the general formula would turn it
  // into 9:16 for a 1920x1080 picture.
  if (description.aspectX == 1 && description.aspectY == 1) {
    out.AspectX = 1;
    out.AspectY = 1;
  } else {
    // The products are formed in 64 bits, then reduced. For 16:9 shown at 1440x1080, 17280 and
    // 12960 share 4320, which gives 4:3. The shown height matters: with 1088 lines, a 1920 wide
    // 16:9 picture would get 136:135 instead of 1:1.
    const std::uint64_t x = std::uint64_t{description.aspectX} * out.DisplayHeight;
    const std::uint64_t y = std::uint64_t{description.aspectY} * out.DisplayWidth;
    const std::uint64_t divisor = Gcd(x, y);
    out.AspectX = divisor ? static_cast<std::uint32_t>(x / divisor) : 1;
    out.AspectY = divisor ? static_cast<std::uint32_t>(y / divisor) : 1;
  }
  RemuxZemFrameRate(description.avgFrameDuration, out.FrameRateNumerator, out.FrameRateDenominator);
  return true;
}

tagZemAudioStreamInfo RemuxZemAudioInfo(const RemuxAudioInfo& description) {
  tagZemAudioStreamInfo info{};
  info.Size = sizeof(tagZemAudioStreamInfo);
  info.StreamId = 1;
  info.Channels = description.channels;
  info.BitsPerSample = description.bitsPerSample;
  info.SamplingRate = description.samplesPerSec;
  info.BitRate = description.avgBytesPerSec * 8;
  info.AudioType = kZemAudioTypeAdts;
  return info;
}

tagZemMediaSample RemuxZemSample(bool video, std::int64_t time27MHz, const BYTE* data, UINT length) {
  // The library takes a time of exactly 0 for no time at all, and a run
  // whose first unit it cannot place stalls; a run that begins at 0 (an MP4
  // source rebased onto its first sample) begins one tick later instead.
  const std::int64_t pts = std::max<std::int64_t>(time27MHz / 300, 1);
  // The record points at data without copying it, so the buffer must stay valid while the record
  // is in use. A time of 900900 becomes 3003; all times below 600, negative ones included, become
  // 1.
  return {sizeof(tagZemMediaSample), video ? 0u : 8u, pts, -1, data, static_cast<std::int32_t>(length), 0};
}

HRESULT RemuxZemCode(HRESULT failure) {
  if (failure == ZEM_E_DISK_FULL) return TESK_REMUX_E_DISK_FULL;
  if (failure == ZEM_E_WRITE_FAULT) return TESK_REMUX_E_WRITE;
  return TESK_REMUX_E_MP4_LIBRARY;
}
