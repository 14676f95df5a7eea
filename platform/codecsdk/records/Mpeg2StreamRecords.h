#pragma once
// What the codec SDK's MPEG-2 program and transport stream demuxer
// (Mpeg2Demux.h) reports of a stream: its media type number, format
// details, first time stamp and duration; and the FFmpeg demuxers it opens a
// file with.

#include <cstdint>

#include "platform/codecsdk/records/AudioDecoderRecords.h"
#include "platform/codecsdk/records/VideoFormat.h"

namespace platform::codecsdk {

// The FFmpeg demuxer names an MPEG-2 open accepts.
constexpr const char* kMpeg2Formats = "mpeg,mpegts";

// The SDK's media type numbers.
enum Mpeg2MediaType : std::int32_t {
  kMpeg2Unknown = 0,
  kMpeg2Mpeg1Video = 2,
  kMpeg2Mpeg2Video = 3,
  kMpeg2H264 = 10,
  kMpeg2Hevc = 13,
  kMpeg2MpegAudio = 131,
  kMpeg2Aac = 141,
  kMpeg2Ac3 = 150,
  kMpeg2DvdLpcm = 201,
  kMpeg2HdmvLpcm = 203,
  kMpeg2PrivateData = 270,
};

// What the SDK reports of one stream. The pointers belong to the demuxer
// and live as long as it.
struct Mpeg2StreamFormat {
  std::int32_t type = kMpeg2Unknown;
  // Video streams: the picture aspect fields hold the sample aspect ratio.
  const McVideoFormat* video = nullptr;
  const McAudioFormat* audio = nullptr;
  const std::uint8_t* decoderConfig = nullptr;
  std::uint32_t decoderConfigLength = 0;
  std::int64_t firstTime = 0;
  std::int64_t duration = 0;
};

}  // namespace platform::codecsdk
