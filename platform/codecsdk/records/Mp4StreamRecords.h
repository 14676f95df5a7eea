#pragma once
// What the codec SDK's MP4/QuickTime demuxer (Mp4Demux.h) reports of a
// stream: its media type number, format details and sample count, duration,
// start and FourCC; and the FFmpeg demuxers it opens a file with.

#include <cstdint>

#include "platform/codecsdk/records/AudioDecoderRecords.h"
#include "platform/codecsdk/records/VideoFormat.h"

namespace platform::codecsdk {

// The FFmpeg demuxer names an MP4 open accepts.
constexpr const char* kMp4Formats = "mov,mp4,m4a,3gp,3g2,mj2";

// The SDK's media type numbers of the streams the engine knows.
enum Mp4MediaType : std::int32_t {
  kMp4Unknown = 0,
  kMp4Mpeg1Video = 2,
  kMp4Mpeg2Video = 3,
  kMp4Mpeg4Video = 4,
  kMp4H264 = 10,
  kMp4Hevc = 13,
  kMp4MotionJpeg = 26,
  kMp4Av1 = 41,
  kMp4MpegAudio = 131,
  kMp4Aac = 141,
  kMp4Ac3 = 150,
  kMp4Pcm = 230,
  kMp4ImaAdpcm = 232,
};

// What the SDK reports of one stream. The detail pointers and the
// configuration bytes belong to the demuxer and live as long as it.
struct Mp4StreamFormat {
  std::int32_t type = kMp4Unknown;
  const McVideoFormat* video = nullptr;  // video streams only
  const McAudioFormat* audio = nullptr;  // audio streams only
  const std::uint8_t* decoderConfig = nullptr;
  std::uint32_t decoderConfigLength = 0;
  // Audio: the bytes of one coded block (IMA ADPCM), 0 when the stream has none.
  std::uint32_t blockAlign = 0;
  std::uint32_t sampleCount = 0;
  double durationSeconds = 0;
  // When the stream's first sample is presented, in 27 MHz ticks: later
  // than 0 for a stream an edit list starts late.
  std::int64_t startTime = 0;
  // The sample entry's FourCC, its first character in the highest byte.
  std::uint32_t fourCC = 0;
};

constexpr std::uint32_t kMp4FourCCTwos = 0x74776F73;  // big-endian PCM

}  // namespace platform::codecsdk
