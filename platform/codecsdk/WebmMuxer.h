#pragma once
// The WebM writer the encode engine uses, in the shape of libwebm's
// mkvmuxer (a file writer, a segment with tracks and frames), over
// libavformat's "webm" muxer. Debian's libwebm ships its muxer without
// headers, so the engine cannot call it; libavformat writes the same
// elements: EBML header, segment info, tracks with their codec private
// data, codec delay and seek pre-roll, clusters, cues for the cues track
// and the seek head, in file mode at Finalize.
// Tracks are added before the first frame, when the header is written.
// Frames carry nanosecond times; frames of different tracks may come out of
// order, libavformat interleaves them. Write failures are kept: the
// writer's Error() names the first.
// Threads: none of its own; the caller serialises the calls.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/codecsdk/records/McCallbacks.h"

struct AVFormatContext;
struct AVIOContext;

namespace platform::codecsdk {
class FfmpegLogRoute;
}

namespace platform::webm {

class MkvWriter {
 public:
  MkvWriter() = default;
  ~MkvWriter();
  MkvWriter(const MkvWriter&) = delete;
  MkvWriter& operator=(const MkvWriter&) = delete;

  // Creates or truncates the file at a UTF-8 path.
  [[nodiscard]] bool Open(const char* path);
  void Close();
  // Bytes written so far (the end of what reached the file).
  std::int64_t Position() const { return end_; }
  // errno of the first failed write or seek, 0 while all went well.
  int Error() const { return error_; }

  // libavformat's I/O over the file; null when memory is short.
  AVIOContext* Context();

 private:
  static int Write(void* opaque, std::uint8_t* data, int size);
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

  int fd_ = -1;
  AVIOContext* context_ = nullptr;
  std::int64_t position_ = 0;
  std::int64_t end_ = 0;
  int error_ = 0;
};

struct AudioTrackSettings {
  std::string codecId;  // "A_OPUS"
  int bitDepth = 0;
  std::vector<std::uint8_t> codecPrivate;
  std::uint64_t codecDelayNs = 0;
  std::uint64_t seekPreRollNs = 0;
};

struct VideoTrackSettings {
  std::string codecId;  // "V_VP9"
  double frameRate = 0;
  std::uint64_t defaultDurationNs = 0;
};

class Segment {
 public:
  // callbacks hear libavformat's messages; may be null.
  explicit Segment(const codecsdk::McCallbacks* callbacks = nullptr);
  ~Segment();
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;

  [[nodiscard]] bool Init(MkvWriter* writer);
  // The track's number (from 1), 0 on failure; number 0 asks for the next free one.
  std::uint64_t AddVideoTrack(int width, int height, int number);
  std::uint64_t AddAudioTrack(int sampleRate, int channels, int number);
  [[nodiscard]] bool SetVideoSettings(std::uint64_t track, const VideoTrackSettings& settings);
  bool SetAudioSettings(std::uint64_t track, const AudioTrackSettings& settings);
  [[nodiscard]] bool CuesTrack(std::uint64_t track);
  bool AddFrame(const std::uint8_t* data, std::uint64_t length, std::uint64_t track, std::uint64_t timestampNs,
                bool key);
  // Writes what waits, the cues, the seek head and the duration.
  [[nodiscard]] bool Finalize();

 private:
  struct Track;
  [[nodiscard]] bool WriteHeader();

  const codecsdk::McCallbacks* const callbacks_;
  MkvWriter* writer_ = nullptr;
  AVFormatContext* format_ = nullptr;
  // format_'s messages reach callbacks_ for as long as it lives.
  std::unique_ptr<codecsdk::FfmpegLogRoute> route_;
  std::vector<std::unique_ptr<Track>> tracks_;
  bool headerWritten_ = false;
  bool failed_ = false;
  bool finalized_ = false;
};

}  // namespace platform::webm
