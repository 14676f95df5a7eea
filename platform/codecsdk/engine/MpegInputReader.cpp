/*
 * Serves one video and one audio stream of a file through the import engine. Open indexes the
 * file, picks the streams and fills info_ from them; the frame and sample calls then forward to
 * those streams and turn import results into this interface's codes. Open also succeeds when a
 * kind is absent, so callers look at videoDecodable before asking for frames and at audioPresent
 * before asking for samples. The streams are created on access_, which has to outlive them.
 */
#include "platform/codecsdk/engine/MpegInputReader.h"

#include <numeric>

#include "platform/codecsdk/engine/ImportIndex.h"

namespace platform::codecsdk {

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
  // The products are 64-bit so that large shapes cannot overflow. The two display shapes are
  // tested before square samples, so a 1920x1080 picture shown at 16:9 gives 3 (16 * 9 = 9 * 16)
  // and not 1. A shape that fits none gives 0.
  const std::int64_t x = video.pictureAspectX;
  const std::int64_t y = video.pictureAspectY;
  if (x <= 0 || y <= 0) return 1;
  if (x * 3 == y * 4) return 2;
  if (x * 9 == y * 16) return 3;
  if (x * video.height == y * video.width) return 1;
  return 0;
}

int FrameResult(int import) {
  if (import == kImportOk) return kMpegInOk;
  return import == kImportEndOfStream ? kMpegInEndOfStream : kMpegInFailed;
}

}  // namespace

MpegInReader::MpegInReader(const McCallbacks* callbacks) : callbacks_(callbacks) {}

MpegInReader::~MpegInReader() = default;

// Needs video_ to be set already, because the first and last times come from seeks on it.
void MpegInReader::DescribeVideo(const ImportStreamInfo& stream) {
  const McVideoFormat& video = stream.video;
  info_.videoDecodable = 1;
  info_.totalFrames = static_cast<std::int32_t>(stream.total);
  info_.width = video.width;
  info_.height = video.height;
  info_.mpegVideo = stream.type == kImportMpeg1Video || stream.type == kImportMpeg2Video ? 1 : 0;
  info_.h264Video = stream.type == kImportH264 ? 1 : 0;
  info_.hevcVideo = stream.type == kImportHevc ? 1 : 0;
  info_.bitrate = stream.bitrate;
  // Turns 100 ns units into pictures a second: 333,667 gives about 29.97.
  info_.frameRate = video.averageTimePerFrame > 0 ? 1e7 / static_cast<double>(video.averageTimePerFrame) : 0;
  info_.profile = video.profile;
  info_.level = video.level;
  info_.chromaFormat = stream.colour.chromaFormat;
  info_.colourPrimaries = stream.colour.primaries;
  info_.transferCharacteristics = stream.colour.transfer;
  info_.matrixCoefficients = stream.colour.matrix;
  info_.progressive = (video.interlaceFlags & kMcInterlaced) ? 0 : 1;
  info_.topFieldFirst = (video.interlaceFlags & kMcBottomFieldFirst) ? 0 : 1;
  info_.aspectRatioInformation = AspectInformationOf(video);
  colour_ = stream.colour;
  if ((info_.h264Video || info_.hevcVideo) && video.pictureAspectX > 0 && video.pictureAspectY > 0 && video.width > 0 &&
      video.height > 0) {
    // The sample aspect behind the display shape, as the usability
    // information states it.
    std::int64_t sarX = std::int64_t{video.pictureAspectX} * video.height;
    std::int64_t sarY = std::int64_t{video.pictureAspectY} * video.width;
    // For 720x576 shown at 16:9 the products are 9216 and 6480, their divisor is 144, and the
    // sample aspect is 64:45. The checks above keep both products positive, so the divisor is
    // never 0.
    const std::int64_t divisor = std::gcd(sarX, sarY);
    sarX /= divisor;
    sarY /= divisor;
    // The fields are 16 bits wide. A ratio that does not fit even when reduced is left out rather
    // than cut short.
    if (sarX <= 0xFFFF && sarY <= 0xFFFF) {
      info_.aspectRatioInfoPresent = 1;
      // In H.264 and HEVC, 255 means that the width and height are written out instead of chosen
      // from the standard's table.
      info_.aspectRatioIdc = 255;
      info_.sarWidth = static_cast<std::uint16_t>(sarX);
      info_.sarHeight = static_cast<std::uint16_t>(sarY);
    }
  }
  // These seeks pass no decode request and ask only for the frame's details. A failed one leaves
  // its time in info_ as it was. Nothing seeks back to the first picture afterwards, so reading
  // should begin with SeekFrame.
  ImportFrameInfo first;
  ImportSeekRecord start{0, kImportSeekIndex};
  if (video_->Seek(start, nullptr, &first) == kImportOk) info_.firstVideoTime = first.timeStamp;
  ImportFrameInfo last;
  ImportSeekRecord end{stream.total - 1, kImportSeekIndex};
  if (video_->Seek(end, nullptr, &last) == kImportOk) info_.lastVideoTime = last.timeStamp;
}

void MpegInReader::DescribeAudio(const ImportStreamInfo& stream) {
  const McAudioFormat& audio = stream.audio;
  info_.audioPresent = 1;
  info_.audioType = AudioTypeOf(stream.type);
  info_.audioSamplesPerSec = static_cast<std::int32_t>(audio.samplesPerSec);
  info_.audioBitsPerSample = static_cast<std::int32_t>(audio.bitsPerSample);
  info_.audioChannels = audio.channels;
  info_.totalAudioSamples = stream.total;
  info_.audioBitrate =
      static_cast<std::int32_t>(info_.audioType == kMpegInPcm ? audio.avgBytesPerSec / 1000 : stream.bitrate / 1000);
  // The seek writes the position it reached back into the record, and that is the value kept.
  ImportSeekRecord time{0, kImportPositionTime};
  if (audio_->Seek(time, nullptr, nullptr) == kImportOk) info_.audioStartTime = time.position;
  // SeekSample adds this index to the caller's position: with a first index of 1200, position 4800
  // asks the stream for 6000.
  ImportSeekRecord index{0, kImportPositionIndex};
  if (audio_->Seek(index, nullptr, nullptr) == kImportOk) audioFirstIndex_ = index.position;
}

// Reads info_.noIndexMode, so that has to be set beforehand. Close a previous file first, since a
// stream still held keeps a new one of its kind from being chosen.
int MpegInReader::Open(const wchar_t* path) {
  try {
    auto access = std::make_unique<ImportFileAccess>();
    access->callbacks = callbacks_;
    auto index = std::make_unique<ImportFileIndex>();
    ImportOpenSettings settings;
    settings.noIndexMode = static_cast<std::uint8_t>(info_.noIndexMode != 0);
    if (FAILED(OpenImportFile(*access, path, settings, *index))) return kMpegInFailed;
    // The members take over only after the file has opened, so a failed open leaves them
    // untouched.
    access_ = std::move(access);
    index_ = std::move(index);
    info_.streamType = StreamTypeOf(index_->container.type);
    // The first decodable stream of each kind.
    for (const ImportStreamEntry& entry : index_->streams) {
      const ImportStreamInfo& details = entry.info;
      if (!details.decodable) continue;
      // Relies on the video types being numbered in one unbroken run from kImportMpeg1Video to
      // kImportOtherVideo.
      const bool video = details.type >= kImportMpeg1Video && details.type <= kImportOtherVideo;
      if (video && !video_) {
        // When no stream can be made the pointer stays null, and the next decodable entry of that
        // kind gets its turn.
        video_ = NewImportStream(*access_, entry);
        if (video_) DescribeVideo(details);
      } else if (!video && !audio_) {
        audio_ = NewImportStream(*access_, entry);
        if (audio_) DescribeAudio(details);
      }
    }
    return kMpegInOk;
  } catch (...) {
    Close();
    return kMpegInFailed;
  }
}

// The streams go first because they were created on access_. info_ is left as it is.
void MpegInReader::Close() {
  video_.reset();
  audio_.reset();
  index_.reset();
  access_.reset();
}

int MpegInReader::SeekFrame(std::int32_t frame) {
  ImportSeekRecord record{frame, kImportSeekIndex};
  const ImportDecodeRequest request{1, info_.frameDescription, nullptr};
  ImportFrameInfo delivered;
  return FrameResult(video_->Seek(record, &request, &delivered));
}

int MpegInReader::NextFrame() {
  const ImportDecodeRequest request{1, info_.frameDescription, nullptr};
  ImportFrameInfo delivered;
  return FrameResult(video_->GetNext(request, delivered));
}

// Gives the number of sample frames delivered, or -1 for any result but success, the end of the
// stream included.
std::int32_t MpegInReader::SeekSample(std::uint8_t* destination, std::int64_t position, std::uint32_t count) {
  ImportSeekRecord record{position + audioFirstIndex_, kImportSeekIndex};
  const ImportDecodeRequest request{static_cast<std::int32_t>(count), nullptr, destination};
  ImportFrameInfo delivered;
  if (audio_->Seek(record, &request, &delivered) != kImportOk) return -1;
  return delivered.sampleFrames;
}

std::int32_t MpegInReader::NextSample(std::uint8_t* destination, std::uint32_t count) {
  const ImportDecodeRequest request{static_cast<std::int32_t>(count), nullptr, destination};
  ImportFrameInfo delivered;
  if (audio_->GetNext(request, delivered) != kImportOk) return -1;
  return delivered.sampleFrames;
}

int MpegInReader::VideoColour(ImportColourInfo& colour) const {
  // info_ outlives Close, so its flags alone do not show that a stream is open; video_ is tested
  // as well.
  if (!video_ || !(info_.h264Video || info_.hevcVideo)) return kMpegInFailed;
  colour = colour_;
  return kMpegInOk;
}

int MpegInReader::StartTimecode(ImportTimecode& timecode) const {
  if (!index_ || !index_->timecode) return kMpegInFailed;
  timecode = *index_->timecode;
  return kMpegInOk;
}

// Lets go of the file inputs but keeps the streams and the index. Without an open file it does
// nothing.
void MpegInReader::Sleep() {
  if (access_) ReleaseImportInputs(*access_);
}

}  // namespace platform::codecsdk
