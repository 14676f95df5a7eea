/*
 * Turns stream records and option flags into the numbers a file writer is set up with. Nothing
 * here keeps state, so each result depends on the arguments alone. The order matters to the
 * caller: the options from Mp4WriterOptions steer Mp4SplitSizeKiB, and the split size in turn goes
 * into Mp4ExpectedFrames.
 */
#include "ZemMuxer/instance/Mp4OutputSetup.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kDefaultNumerator = 30000;
constexpr std::uint32_t kDefaultDenominator = 1001;

struct Rate {
  std::uint64_t numerator;
  std::uint64_t denominator;
};

// Falls back to 30000/1001 when either half is zero, so callers may divide by both halves without
// a check.
Rate FrameRate(const tagZemVideoStreamInfo& video) {
  if (video.FrameRateDenominator == 0 || video.FrameRateNumerator == 0) {
    return {kDefaultNumerator, kDefaultDenominator};
  }
  return {video.FrameRateNumerator, video.FrameRateDenominator};
}

}  // namespace

std::uint32_t Mp4WriterOptions(std::uint32_t flags) {
  std::uint32_t options = 0x1;
  if ((flags & ZemMuxerOption_CloseAtSplit) != 0) options |= 0x2;
  // Mp4SplitSizeKiB tests this same bit, so the two must change together.
  if ((flags & ZemMuxerOption_NoSizeSplit) != 0) options |= 0x40;
  if ((flags & ZemMuxerOption_NoCompositionOffsets) != 0) options |= 0x8;
  if ((flags & ZemMuxerOption_FrameJoining) != 0) options |= 0x80;
  if ((flags & ZemMuxerOption_LargeMediaHeaders) != 0) options |= 0x100;
  if ((flags & ZemMuxerOption_Chapters) != 0) options |= 0x10;
  return options;
}

UMC::sVideoStreamInfo Mp4VideoTrack(const tagZemVideoStreamInfo& video) {
  UMC::sVideoStreamInfo track;
  track.codedWidth = static_cast<std::int32_t>(video.CodedWidth);
  track.codedHeight = static_cast<std::int32_t>(video.CodedHeight);
  track.displayWidth = track.codedWidth;
  track.displayHeight = track.codedHeight;
  track.copiedValue = video.Unused16;
  track.bitrate = video.BitRate;
  track.aspectHorizontal = video.AspectX;
  track.aspectVertical = video.AspectY;
  // Reduces the pair in place, so it has to run after both halves are set.
  UMC::ReduceRatio(track.aspectHorizontal, track.aspectVertical);
  // Without a usable rate the track keeps its own default; the 30000/1001 fallback of FrameRate is
  // not applied here.
  if (video.FrameRateNumerator != 0 && video.FrameRateDenominator != 0) {
    track.frameRate = static_cast<double>(video.FrameRateNumerator) / video.FrameRateDenominator;
  }
  // Durations in the records count 90 kHz ticks, so 945000 becomes 10.5 seconds.
  track.duration = static_cast<double>(video.Duration) / 90000.0;
  track.interlace = static_cast<std::int32_t>(video.Interlace);
  track.streamType = static_cast<std::int32_t>(video.VideoType);
  track.streamSubtype = static_cast<std::int32_t>(video.VideoSubtype);
  if (video.VideoType == 20 || video.VideoType == 384) track.streamSubtype = 2;
  track.streamId = static_cast<std::int32_t>(video.StreamId);
  track.profile = static_cast<std::int32_t>(video.Profile);
  track.level = static_cast<std::int32_t>(video.Level);
  // One missing value replaces both, so a profile given without a level is overwritten too. Above
  // a width of 1920 both stay as given.
  if (video.Profile == 0 || video.Level == 0) {
    if (video.CodedWidth <= 720) {
      track.profile = 66;
      track.level = 30;
    } else if (video.CodedWidth <= 1920) {
      track.profile = 77;
      track.level = 40;
    }
  }
  return track;
}

UMC::sAudioStreamInfo Mp4AudioTrack(const tagZemAudioStreamInfo& audio) {
  UMC::sAudioStreamInfo track;
  track.streamId = static_cast<std::int32_t>(audio.StreamId);
  track.channels = static_cast<std::int32_t>(audio.Channels);
  track.bitsPerSample = static_cast<std::int32_t>(audio.BitsPerSample);
  track.samplingRate = static_cast<std::int32_t>(audio.SamplingRate);
  track.bitrate = audio.BitRate;
  track.streamType = static_cast<std::int32_t>(audio.AudioType);
  track.streamSubtype = static_cast<std::int32_t>(audio.AudioSubtype);
  track.duration = static_cast<double>(audio.Duration) / 90000.0;
  return track;
}

// Bits per second times seconds per frame, over 8. At 25000000 bit/s and 30000/1001 that is 104270
// bytes, so the floor of 2000000 applies. Multiplying before dividing keeps the integer rounding
// small.
std::uint64_t Mp4VideoBufferBytes(const tagZemVideoStreamInfo& video) {
  const Rate rate = FrameRate(video);
  return std::max<std::uint64_t>(std::uint64_t{video.BitRate} * rate.denominator / rate.numerator / 8, 2000000);
}

// Sizes are in KiB: 0x400000 is 4 GiB and 0x10000000 is 256 GiB. The larger one is used only when
// no size was given and bit 0x40 is set; a given size is cut to 4 GiB whatever the options say.
// Without video the size passes unchanged, zero included.
std::uint32_t Mp4SplitSizeKiB(std::uint32_t given, bool hasVideo, std::uint32_t writerOptions) {
  if (!hasVideo) return given;
  if (given == 0) return (writerOptions & 0x40) != 0 ? 0x10000000 : 0x400000;
  return std::min<std::uint32_t>(given, 0x400000);
}

std::uint32_t Mp4ExpectedFrames(std::uint32_t splitSizeKiB, std::uint32_t flags, const tagZemVideoStreamInfo* video,
                                const tagZemAudioStreamInfo* audio) {
  if (video == nullptr) {
    // Whole seconds at 30 per second: 945000 ticks give 10 seconds and 300, the half second being
    // dropped by the integer division.
    return audio != nullptr && audio->Duration != 0 ? static_cast<std::uint32_t>(audio->Duration / 90000 * 30) : 0;
  }
  const Rate rate = FrameRate(*video);
  // Zero bit rates are replaced by assumed ones, which also keeps the division below from dividing
  // by zero.
  std::int64_t bits = video->BitRate != 0 ? video->BitRate : 25000000;
  if (audio != nullptr) bits += audio->BitRate != 0 ? audio->BitRate : 128000;
  // KiB times 8192 gives bits, and bits over the bit rate gives seconds. For 4194304 KiB, 25000000
  // plus 128000 bit/s and 30000/1001 the limit is 40980 frames.
  const auto limit = static_cast<std::int64_t>(splitSizeKiB) * static_cast<std::int64_t>(rate.numerator) * 8192 / bits /
                     static_cast<std::int64_t>(rate.denominator);
  if (video->Duration == 0) return static_cast<std::uint32_t>(limit);
  const auto frames = static_cast<std::int64_t>(video->Duration * rate.numerator / rate.denominator / 90000);
  // The smaller of the two counts wins, except that without size splitting the duration alone
  // decides.
  return static_cast<std::uint32_t>(frames < limit || (flags & ZemMuxerOption_NoSizeSplit) != 0 ? frames : limit);
}

std::uint32_t Mp4TimeScale(std::uint32_t scale, const tagZemVideoStreamInfo* video,
                           const tagZemAudioStreamInfo* audio) {
  // span is the number of seconds a file may cover: a day, or less when 2^35 bits (4 GiB) fill up
  // sooner. At 25128000 bit/s that is 1367 seconds.
  std::uint64_t span = 86400;
  if (video != nullptr && video->BitRate != 0) {
    std::uint64_t bits = std::uint64_t{video->BitRate} + (audio != nullptr ? audio->BitRate : 0);
    // Rates below 1000000 are all treated as 500000, which gives a span of 68719 seconds.
    if (bits < 1000000) bits = 500000;
    span = std::min<std::uint64_t>(86400, (std::uint64_t{1} << 35) / bits);
  }
  while (span * scale > (std::uint64_t{1} << 31)) scale /= 2;
  return scale;
}
