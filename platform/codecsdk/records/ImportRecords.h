#pragma once
// The records of the codec SDK's import library (ImportApi.h): its results,
// container, stream and seek types, what the open settings hold, what a
// stream is and how it is positioned, and the face every stream of a file
// keeps.

#include <cstdint>
#include <memory>

#include "platform/codecsdk/records/AudioDecoderRecords.h"
#include "platform/codecsdk/records/ExternalIo.h"
#include "platform/codecsdk/records/VideoDecoderRecords.h"
#include "platform/codecsdk/records/VideoFormat.h"

namespace platform::codecsdk {

// Results of the stream seek and fetch calls.
constexpr int kImportOk = 0;
constexpr int kImportFailed = 1;
constexpr int kImportEndOfStream = 7;

// The SDK's container types.
enum ImportContainerType : std::int32_t {
  kImportOtherContainer = 0,
  kImportMpegPs = 3,
  kImportMpegTs = 5,
  kImportMxf = 6,
  kImportMp4 = 7,
  kImportMatroska = 9,
};

// Stream types: 2 to 127 are video, 131 to 258 audio.
enum ImportStreamType : std::int32_t {
  kImportUnknownStream = 0,
  kImportMpeg1Video = 2,
  kImportMpeg2Video = 3,
  kImportH264 = 10,
  kImportHevc = 13,
  kImportProRes = 14,
  kImportMotionJpeg = 26,
  kImportOtherVideo = 127,
  kImportMpegAudio = 131,
  kImportAac = 141,
  kImportAc3 = 150,
  kImportPcm = 230,
  kImportOtherAudio = 258,
};

// Seek modes: by frame or sample index, by time, and the two that only
// choose a position (the key picture at or before the one asked) and write
// it back into the record.
enum ImportSeekMode : std::int32_t {
  kImportSeekIndex = 0,
  kImportSeekTime = 1,
  kImportPositionIndex = 4,
  kImportPositionTime = 5,
};

// Open settings flag: read through the record in the settings.
constexpr std::uint32_t kImportExternalIo = 2;

struct ImportOpenSettings {
  std::uint32_t flags = 0;
  ExternalIo io{};
  // 1 asks the library not to use its index mode. The stand-in always
  // indexes the file at open, so it takes the request and changes nothing.
  std::uint8_t noIndexMode = 0;
};

// Asked while a file opens; nonzero cancels the open.
struct ImportCancelPoll {
  int (*poll)(void* context) = nullptr;
  void* context = nullptr;
};

struct ImportContainerInfo {
  std::int32_t type = kImportOtherContainer;
  std::int32_t titles = 0;
};

// What the sequence header of an H.264 or HEVC stream says of its pictures.
struct ImportColourInfo {
  std::int32_t chromaFormat = 1;  // 1 4:2:0, 2 4:2:2, 3 4:4:4
  std::int32_t bitDepth = 8;
  bool described = false;
  std::int32_t primaries = 2;
  std::int32_t transfer = 2;
  std::int32_t matrix = 2;
  bool rangeGiven = false;
  bool fullRange = false;
};

struct ImportStreamInfo {
  std::int32_t type = kImportUnknownStream;
  McVideoFormat video{};  // video streams
  ImportColourInfo colour;
  McAudioFormat audio{};  // audio streams: the PCM the stream delivers
  // Pictures or sample frames in the stream.
  std::int64_t total = 0;
  std::int64_t duration = 0;  // 27 MHz ticks
  bool decodable = false;
  std::uint32_t bitrate = 0;  // bits per second, 0 when unknown
};

// MXF start time code.
struct ImportTimecode {
  std::int32_t dropFrame;
  std::int32_t hours;
  std::int32_t minutes;
  std::int32_t seconds;
  std::int32_t frames;
  std::int32_t frameCount;  // frames since 00:00:00:00
  std::int32_t timebase;
};

// Positions: a video frame index counts from the stream's first picture, an
// audio sample index from time 0 (as the stream's times do), a time is in
// 27 MHz ticks.
struct ImportSeekRecord {
  std::int64_t position = 0;
  std::int32_t mode = kImportSeekIndex;
};

// A decoded picture a video stream keeps for its caller, unchanged while
// the stream reads on and after it is gone. A failed copy is reported
// through the file's callbacks: the picture is let go before the file.
class ImportPicture {
 public:
  virtual ~ImportPicture() = default;
  // Into the planes frame names, as a request's frame is written; 0 on
  // success.
  virtual int CopyTo(const McFrameDescriptor& frame) = 0;
  // Lent as a request's loan is; false when it cannot be.
  virtual bool LendTo(McPictureLoan& loan) = 0;
};

// One picture into frame, or count sample frames of PCM into pcm. A video
// request with kept is given the picture to copy when it likes instead; one
// with a loan is lent the picture when it can be, the loan's pixels set and
// frame left as it was.
struct ImportDecodeRequest {
  std::int32_t count = 0;
  const McFrameDescriptor* frame = nullptr;
  std::uint8_t* pcm = nullptr;
  std::shared_ptr<ImportPicture>* kept = nullptr;
  McPictureLoan* loan = nullptr;
};

struct ImportFrameInfo {
  std::int64_t timeStamp = 0;  // 27 MHz, of the picture or the first sample frame
  std::int32_t sampleFrames = 0;
};

class ImportStream {
 public:
  virtual ~ImportStream() = default;
  // Positions the stream; with a request also decodes what it asks from
  // there. kImportEndOfStream when the position lies beyond the stream.
  virtual int Seek(ImportSeekRecord& record, const ImportDecodeRequest* request, ImportFrameInfo* info) = 0;
  // Decodes what follows the last delivery. A video request without a frame
  // or kept passes the next picture over: it is decoded only as far as a later
  // picture asked for needs it.
  virtual int GetNext(const ImportDecodeRequest& request, ImportFrameInfo& info) = 0;
};

}  // namespace platform::codecsdk
