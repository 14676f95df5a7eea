/*
 * Opens a media file through ImportFile and serves pictures and PCM from its first usable video
 * and audio streams. A caller creates an instance, sets noIndexMode in the information record,
 * opens a path, and then reads what the open found. Pictures go where the record's
 * frameDescription points, so that must be set before the first picture call, while PCM goes to a
 * buffer passed with each call. Seek and next calls of one kind share one stream object.
 */
#include "platform/codecsdk/MpegInput.h"

#include <new>
#include <numeric>

namespace platform::codecsdk {

struct MpegInInstance {
  explicit MpegInInstance(const McCallbacks* table) : callbacks(table) {}

  // Not owned: the table is handed to ImportFile at the open, so it must still exist then.
  const McCallbacks* callbacks;
  MpegInInfo info;
  // Declared before the streams so that destruction, which runs in reverse order, ends them before
  // the file they read through.
  std::unique_ptr<ImportFile> file;
  std::unique_ptr<ImportStream> video;
  std::unique_ptr<ImportStream> audio;
  // The audio stream's first sample as the import library counts samples
  // (from time 0).
  std::int64_t audioFirstIndex = 0;
  ImportColourInfo colour;
};

namespace {

MpegInStreamType StreamTypeOf(std::int32_t container) {
  switch (container) {
    case kImportMpegPs:
      return kMpegInProgramStream;
    case kImportMpegTs:
      return kMpegInTransportStream;
    case kImportMxf:
      return kMpegInMxf;
    case kImportMp4:
      return kMpegInMp4;
    case kImportMatroska:
      return kMpegInMatroska;
    default:
      return kMpegInOtherStream;
  }
}

MpegInAudioType AudioTypeOf(std::int32_t type) {
  switch (type) {
    case kImportMpegAudio:
      return kMpegInMpegAudio;
    case kImportAac:
      return kMpegInAac;
    case kImportAc3:
      return kMpegInAc3;
    case kImportPcm:
      return kMpegInPcm;
    default:
      return kMpegInNoAudio;
  }
}

// The MPEG-2 aspect information of a display shape: square samples when
// the shape is the frame's own.
std::int32_t AspectInformationOf(const McVideoFormat& video) {
  // Widened to 64 bits so that the products below cannot overflow.
  const std::int64_t x = video.pictureAspectX;
  const std::int64_t y = video.pictureAspectY;
  if (x <= 0 || y <= 0) return 1;
  // The two fixed shapes are tested before square samples, so a 640x480 picture shown at 4:3 gives
  // 2, not 1. A 16:9 shape fails here (48 against 36) and passes the next test (144 against 144).
  if (x * 3 == y * 4) return 2;
  if (x * 9 == y * 16) return 3;
  if (x * video.height == y * video.width) return 1;
  return 0;
}

void DescribeVideo(MpegInInstance& instance, const ImportStreamInfo& stream) {
  MpegInInfo& info = instance.info;
  const McVideoFormat& video = stream.video;
  info.videoDecodable = 1;
  info.totalFrames = static_cast<std::int32_t>(stream.total);
  info.width = video.width;
  info.height = video.height;
  info.mpegVideo = stream.type == kImportMpeg1Video || stream.type == kImportMpeg2Video ? 1 : 0;
  info.h264Video = stream.type == kImportH264 ? 1 : 0;
  info.hevcVideo = stream.type == kImportHevc ? 1 : 0;
  info.bitrate = stream.bitrate;
  // Frame times count 100 ns units: 400,000 gives 25 frames per second. A missing time gives 0
  // instead of a division by zero.
  info.frameRate = video.averageTimePerFrame > 0 ? 1e7 / static_cast<double>(video.averageTimePerFrame) : 0;
  info.profile = video.profile;
  info.level = video.level;
  info.chromaFormat = stream.colour.chromaFormat;
  info.colourPrimaries = stream.colour.primaries;
  info.transferCharacteristics = stream.colour.transfer;
  info.matrixCoefficients = stream.colour.matrix;
  info.progressive = (video.interlaceFlags & kMcInterlaced) ? 0 : 1;
  info.topFieldFirst = (video.interlaceFlags & kMcBottomFieldFirst) ? 0 : 1;
  info.aspectRatioInformation = AspectInformationOf(video);
  // Kept whole beside the record, for mpegInVideoColour to hand out.
  instance.colour = stream.colour;
  if ((info.h264Video || info.hevcVideo) && video.pictureAspectX > 0 && video.pictureAspectY > 0 && video.width > 0 &&
      video.height > 0) {
    // The sample aspect behind the display shape, as the usability
    // information states it.
    std::int64_t sarX = std::int64_t{video.pictureAspectX} * video.height;
    std::int64_t sarY = std::int64_t{video.pictureAspectY} * video.width;
    // The test above keeps both terms positive, so the divisor is never 0. A 16:9 shape on
    // 1440x1080 gives 17280 and 12960, whose divisor 4320 leaves 4:3.
    const std::int64_t divisor = std::gcd(sarX, sarY);
    sarX /= divisor;
    sarY /= divisor;
    // The record holds 16-bit terms; a ratio that does not fit is left out, not cut short.
    if (sarX <= 0xFFFF && sarY <= 0xFFFF) {
      info.aspectRatioInfoPresent = 1;
      // In H.264 and HEVC, 255 means that the ratio is written out in the width and height fields.
      info.aspectRatioIdc = 255;
      info.sarWidth = static_cast<std::uint16_t>(sarX);
      info.sarHeight = static_cast<std::uint16_t>(sarY);
    }
  }
  ImportFrameInfo first;
  ImportSeekRecord start{0, kImportSeekIndex};
  // No decode request is passed, since only the time stamp is wanted; a failed seek leaves the
  // field as it was.
  if (instance.video->Seek(start, nullptr, &first) == kImportOk) info.firstVideoTime = first.timeStamp;
  ImportFrameInfo last;
  // Indices start at 0, so the last of 250 frames is 249.
  ImportSeekRecord end{stream.total - 1, kImportSeekIndex};
  if (instance.video->Seek(end, nullptr, &last) == kImportOk) info.lastVideoTime = last.timeStamp;
}

void DescribeAudio(MpegInInstance& instance, const ImportStreamInfo& stream) {
  MpegInInfo& info = instance.info;
  const McAudioFormat& audio = stream.audio;
  // Set for whichever stream was taken, even one whose codec AudioTypeOf maps to kMpegInNoAudio.
  info.audioPresent = 1;
  info.audioType = AudioTypeOf(stream.type);
  info.audioSamplesPerSec = static_cast<std::int32_t>(audio.samplesPerSec);
  info.audioBitsPerSample = static_cast<std::int32_t>(audio.bitsPerSample);
  info.audioChannels = audio.channels;
  info.totalAudioSamples = stream.total;
  // PCM at 192,000 bytes per second gives 192, and a coded stream of 384,000 bits per second gives
  // 384.
  info.audioBitrate =
      static_cast<std::int32_t>(info.audioType == kMpegInPcm ? audio.avgBytesPerSec / 1000 : stream.bitrate / 1000);
  // Here Seek serves as a query: the answer comes back in the record's position.
  ImportSeekRecord time{0, kImportPositionTime};
  if (instance.audio->Seek(time, nullptr, nullptr) == kImportOk) info.audioStartTime = time.position;
  // This offset lets callers count from 0 whatever index the stream starts at.
  ImportSeekRecord index{0, kImportPositionIndex};
  if (instance.audio->Seek(index, nullptr, nullptr) == kImportOk) instance.audioFirstIndex = index.position;
}

}  // namespace

MpegInInstance* mpegInCreate(const McCallbacks* callbacks, std::int32_t) {
  return new (std::nothrow) MpegInInstance(callbacks);
}

MpegInInfo* mpegInInfo(MpegInInstance* instance) { return instance ? &instance->info : nullptr; }

int mpegInOpenW(MpegInInstance* instance, const wchar_t* path) {
  // An instance holds one file at a time; a second open fails until mpegInClose.
  if (!instance || !path || instance->file) return kMpegInFailed;
  try {
    // Held locally until the open succeeds, so after a failure the instance has no file and can
    // try another path.
    auto file = std::make_unique<ImportFile>(instance->callbacks, ImportCancelPoll{});
    ImportOpenSettings settings;
    settings.noIndexMode = static_cast<std::uint8_t>(instance->info.noIndexMode != 0);
    if (file->OpenW(path, settings) != kImportOk) return kMpegInFailed;
    instance->file = std::move(file);
    MpegInInfo& info = instance->info;
    info.streamType = StreamTypeOf(instance->file->ContainerInfo().type);
    // The first decodable stream of each kind.
    for (std::int32_t stream = 0; stream < instance->file->StreamCount(); ++stream) {
      ImportStreamInfo details;
      // A stream that cannot be described or decoded is passed over; the open still succeeds, even
      // if no stream is left.
      if (instance->file->GetStreamInfo(stream, details) != kImportOk || !details.decodable) continue;
      // Relies on the video types being contiguous in the enumeration; anything outside that range
      // is taken as audio.
      const bool video = details.type >= kImportMpeg1Video && details.type <= kImportOtherVideo;
      if (video && !instance->video) {
        // If no stream object comes back, the slot stays empty and a later stream of the kind can
        // fill it.
        instance->video = instance->file->NewStream(stream);
        if (instance->video) DescribeVideo(*instance, details);
      } else if (!video && !instance->audio) {
        instance->audio = instance->file->NewStream(stream);
        if (instance->audio) DescribeAudio(*instance, details);
      }
    }
    return kMpegInOk;
  } catch (...) {
    // Drops whatever was opened before the exception, so no half-built file or stream stays
    // behind.
    mpegInClose(instance);
    return kMpegInFailed;
  }
}

void mpegInClose(MpegInInstance* instance) {
  if (!instance) return;
  // The streams read through the file's inputs.
  instance->video.reset();
  instance->audio.reset();
  instance->file.reset();
}

void mpegInFree(MpegInInstance* instance) { delete instance; }

namespace {

int FrameResult(int import) {
  if (import == kImportOk) return kMpegInOk;
  return import == kImportEndOfStream ? kMpegInEndOfStream : kMpegInFailed;
}

}  // namespace

int mpegInSeekFrame(MpegInInstance* instance, std::int32_t frame) {
  // The description is read again at each call, so the caller may point it at another buffer
  // between pictures.
  if (!instance || !instance->video || !instance->info.frameDescription) return kMpegInFailed;
  ImportSeekRecord record{frame, kImportSeekIndex};
  const ImportDecodeRequest request{1, instance->info.frameDescription, nullptr};
  ImportFrameInfo delivered;
  return FrameResult(instance->video->Seek(record, &request, &delivered));
}

int mpegInGetNextFrame(MpegInInstance* instance) {
  if (!instance || !instance->video || !instance->info.frameDescription) return kMpegInFailed;
  const ImportDecodeRequest request{1, instance->info.frameDescription, nullptr};
  ImportFrameInfo delivered;
  return FrameResult(instance->video->GetNext(request, delivered));
}

std::int32_t mpegInSeekSample64(MpegInInstance* instance, std::uint8_t* destination, std::int64_t position,
                                std::uint32_t count) {
  if (!instance || !instance->audio) return -1;
  if (!destination && position == 0 && count == 0) return 0;
  if (!destination || position < 0) return -1;
  // Shifts the caller's position to the library's count: with a first index of 1024, position 0
  // asks for sample 1024.
  ImportSeekRecord record{position + instance->audioFirstIndex, kImportSeekIndex};
  const ImportDecodeRequest request{static_cast<std::int32_t>(count), nullptr, destination};
  ImportFrameInfo delivered;
  if (instance->audio->Seek(record, &request, &delivered) != kImportOk) return -1;
  return delivered.sampleFrames;
}

std::int32_t mpegInGetNextSample(MpegInInstance* instance, std::uint8_t* destination, std::uint32_t count) {
  if (!instance || !instance->audio || !destination) return -1;
  const ImportDecodeRequest request{static_cast<std::int32_t>(count), nullptr, destination};
  ImportFrameInfo delivered;
  if (instance->audio->GetNext(request, delivered) != kImportOk) return -1;
  return delivered.sampleFrames;
}

int mpegInVideoColour(MpegInInstance* instance, ImportColourInfo& colour) {
  // For other video the caller's structure is left untouched.
  if (!instance || !instance->video || !(instance->info.h264Video || instance->info.hevcVideo)) return kMpegInFailed;
  colour = instance->colour;
  return kMpegInOk;
}

int mpegInGetStartTimecode(MpegInInstance* instance, ImportTimecode& timecode) {
  if (!instance || !instance->file) return kMpegInFailed;
  return instance->file->GetStartTimecode(timecode) == kImportOk ? kMpegInOk : kMpegInFailed;
}

void mpegInSleepFiles(MpegInInstance* instance) {
  if (instance && instance->file) instance->file->Sleep();
}

void mpegInWakeFiles(MpegInInstance* instance) {
  if (instance && instance->file) instance->file->Wake();
}

}  // namespace platform::codecsdk
