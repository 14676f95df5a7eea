#pragma once
// The WebM writer behind WebmMuxer.h, over libavformat's "webm" muxer: EBML
// header, segment info, tracks with their codec private data, codec delay
// and seek pre-roll, clusters, cues for the video track and the seek head,
// in file mode at Finalize. Tracks are added before the first frame, when
// the header is written. Frames carry nanosecond times; frames of different
// tracks may come out of order, libavformat interleaves them. Write
// failures are kept: the output's Error() names the first.
// Threads: none of its own; the caller serialises the calls.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codecsdk/records/McCallbacks.h"
#include "platform/codecsdk/records/WebmTrackSettings.h"

struct AVFormatContext;
struct AVIOContext;

namespace platform::codecsdk {

// The file the segment is written to, with libavformat's I/O over it.
class WebmFileOutput {
 public:
  WebmFileOutput() = default;
  ~WebmFileOutput();
  WebmFileOutput(const WebmFileOutput&) = delete;
  WebmFileOutput& operator=(const WebmFileOutput&) = delete;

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

class FfmpegLogRoute;

// VP9 video and Opus audio tracks.
class WebmSegmentWriter {
 public:
  // callbacks hear libavformat's messages; may be null.
  explicit WebmSegmentWriter(const McCallbacks* callbacks);
  ~WebmSegmentWriter();
  WebmSegmentWriter(const WebmSegmentWriter&) = delete;
  WebmSegmentWriter& operator=(const WebmSegmentWriter&) = delete;

  [[nodiscard]] bool Init(WebmFileOutput& output);
  // The track's number (from 1), 0 on failure; number 0 asks for the next
  // free one. The sizes are positive.
  std::uint64_t AddVideoTrack(int width, int height, int number);
  std::uint64_t AddAudioTrack(int sampleRate, int channels, int number);
  [[nodiscard]] bool SetVideoSettings(std::uint64_t track, const webm::VideoTrackSettings& settings);
  [[nodiscard]] bool SetAudioSettings(std::uint64_t track, const webm::AudioTrackSettings& settings);
  [[nodiscard]] bool CuesTrack(std::uint64_t track);
  // length is from 1 to INT32_MAX.
  [[nodiscard]] bool AddFrame(const std::uint8_t* data, std::uint64_t length, std::uint64_t track,
                              std::uint64_t timestampNs, bool key);
  // Writes what waits, the cues, the seek head and the duration.
  [[nodiscard]] bool Finalize();

 private:
  struct Track;
  [[nodiscard]] bool WriteHeader();

  const McCallbacks* const callbacks_;
  WebmFileOutput* output_ = nullptr;
  AVFormatContext* format_ = nullptr;
  // format_'s messages reach callbacks_ for as long as it lives.
  std::unique_ptr<FfmpegLogRoute> route_;
  std::vector<std::unique_ptr<Track>> tracks_;
  bool headerWritten_ = false;
  bool failed_ = false;
  bool finalized_ = false;
};

}  // namespace platform::codecsdk
