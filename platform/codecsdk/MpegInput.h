#pragma once
// The codec SDK's older MPEG-input interface of its import library: one
// video and one audio stream of a file, their properties in one large
// information record, pictures by frame index into the frame description
// the record names, and PCM by sample position. Stands in over the import
// library stand-in (ImportFile), which indexes the file at open. One
// thread at a time per instance.

#include <cstdint>
#include <memory>

#include "platform/codecsdk/ImportApi.h"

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

struct MpegInInstance;

// Null when the instance cannot be made. callbacks may be null.
MpegInInstance* mpegInCreate(const McCallbacks* callbacks, std::int32_t reserved);
// The instance's information record, set before the open and read after.
MpegInInfo* mpegInInfo(MpegInInstance* instance);
// 0 on success.
int mpegInOpenW(MpegInInstance* instance, const wchar_t* path);
void mpegInClose(MpegInInstance* instance);
void mpegInFree(MpegInInstance* instance);
// Decodes picture `frame` into the record's frame description.
int mpegInSeekFrame(MpegInInstance* instance, std::int32_t frame);
int mpegInGetNextFrame(MpegInInstance* instance);
// Sample frames delivered, -1 on failure. Positions count from the audio
// stream's first sample. (instance, null, 0, 0) moves to the start.
std::int32_t mpegInSeekSample64(MpegInInstance* instance, std::uint8_t* destination, std::int64_t position,
                                std::uint32_t count);
std::int32_t mpegInGetNextSample(MpegInInstance* instance, std::uint8_t* destination, std::uint32_t count);
// 0 and what the H.264 or HEVC sequence parameters say of the colours
// (the SDK's auxiliary video records); kMpegInFailed for other video.
int mpegInVideoColour(MpegInInstance* instance, ImportColourInfo& colour);
// 0 and the start time code of a file that carries one (MXF).
int mpegInGetStartTimecode(MpegInInstance* instance, ImportTimecode& timecode);
void mpegInSleepFiles(MpegInInstance* instance);
void mpegInWakeFiles(MpegInInstance* instance);

}  // namespace platform::codecsdk
