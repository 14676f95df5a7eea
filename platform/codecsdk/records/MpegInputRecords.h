#pragma once
// The records of the codec SDK's older MPEG-input interface (MpegInput.h):
// its results, and the information record the caller sets before the open
// and the open fills in.

#include <cstdint>

#include "platform/codecsdk/records/VideoDecoderRecords.h"

namespace platform::codecsdk {

// Results of mpegInSeekFrame and mpegInGetNextFrame.
constexpr int kMpegInOk = 0;
constexpr int kMpegInFailed = 1;
constexpr int kMpegInEndOfStream = 2;

// The container types of the information record.
enum MpegInStreamType : std::int32_t {
  kMpegInOtherStream = 0,
  kMpegInProgramStream = 1,
  kMpegInTransportStream = 3,
  kMpegInMxf = 5,
  kMpegInMp4 = 7,
  kMpegInMatroska = 8,
};

// The audio types of the information record.
enum MpegInAudioType : std::int32_t {
  kMpegInNoAudio = 0,
  kMpegInMpegAudio = 1,
  kMpegInPcm = 4,
  kMpegInAc3 = 5,
  kMpegInAac = 6,
};

// The information record: what the caller sets before the open, and what
// the open fills in. Times are in 27 MHz ticks.
struct MpegInInfo {
  // Set by the caller.
  std::int32_t settingsVersion = 0;  // 100
  std::int32_t useFrameDescription = 0;
  std::int32_t useSampleRequests = 0;
  std::int32_t noIndexMode = 0;
  const McFrameDescriptor* frameDescription = nullptr;  // where pictures go
  std::uint8_t externalTable[256] = {};

  // Filled by the open.
  std::int32_t streamType = kMpegInOtherStream;
  std::int32_t videoDecodable = 0;
  std::int32_t audioPresent = 0;
  std::int32_t totalFrames = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t mpegVideo = 0;
  double bitrate = 0;
  double frameRate = 0;
  double secondFrameRate = 0;
  std::int32_t profile = 0;
  std::int32_t level = 0;
  std::int32_t chromaFormat = 1;
  std::int32_t colourPrimaries = 2;
  std::int32_t transferCharacteristics = 2;
  std::int32_t matrixCoefficients = 2;
  std::int32_t topFieldFirst = 1;
  std::int32_t progressive = 1;
  // MPEG-2 aspect_ratio_information: 1 square samples, 2 4:3, 3 16:9.
  std::int32_t aspectRatioInformation = 0;
  // H.264/HEVC video usability information.
  std::uint8_t aspectRatioInfoPresent = 0;
  std::uint8_t aspectRatioIdc = 0;
  std::uint16_t sarWidth = 0;
  std::uint16_t sarHeight = 0;
  std::int64_t firstVideoTime = 0;
  std::int64_t lastVideoTime = 0;
  std::uint8_t h264Video = 0;
  std::uint8_t hevcVideo = 0;
  std::uint8_t h264FrameCoded = 0;
  std::uint8_t h264FieldCoded = 0;
  std::uint8_t h264BottomFieldFirst = 0;
  std::int32_t audioSamplesPerSec = 0;
  std::int32_t audioBitsPerSample = 0;
  // Kilobytes per second for PCM, kilobits per second otherwise.
  std::int32_t audioBitrate = 0;
  std::int64_t totalAudioSamples = 0;
  std::int32_t audioChannels = 0;
  std::int64_t audioStartTime = 0;
  std::int32_t audioType = kMpegInNoAudio;
};

}  // namespace platform::codecsdk
