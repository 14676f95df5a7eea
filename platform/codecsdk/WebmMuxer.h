#pragma once
// The WebM writer the encode engine uses, in the shape of libwebm's
// mkvmuxer (a file writer, a segment with tracks and frames), over
// libavformat's "webm" muxer (engine/WebmSegmentWriter.h). Debian's libwebm
// ships its muxer without headers, so the engine cannot call it; libavformat
// writes the same elements: EBML header, segment info, tracks with their
// codec private data, codec delay and seek pre-roll, clusters, cues for the
// cues track and the seek head, in file mode at Finalize.
// Tracks are added before the first frame, when the header is written.
// Frames carry nanosecond times; frames of different tracks may come out of
// order, libavformat interleaves them. Write failures are kept: the
// writer's Error() names the first.
// Threads: none of its own; the caller serialises the calls.

#include <cstdint>
#include <memory>

#include "platform/codecsdk/records/McCallbacks.h"
#include "platform/codecsdk/records/WebmTrackSettings.h"

namespace platform::codecsdk {
class WebmFileOutput;
class WebmSegmentWriter;
}  // namespace platform::codecsdk

namespace platform::webm {

class MkvWriter {
 public:
  MkvWriter();
  ~MkvWriter();
  MkvWriter(const MkvWriter&) = delete;
  MkvWriter& operator=(const MkvWriter&) = delete;

  // Creates or truncates the file at a UTF-8 path.
  [[nodiscard]] bool Open(const char* path);
  void Close();
  // Bytes written so far (the end of what reached the file).
  std::int64_t Position() const;
  // errno of the first failed write or seek, 0 while all went well.
  int Error() const;

 private:
  friend class Segment;
  const std::unique_ptr<codecsdk::WebmFileOutput> output_;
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
  // VP9 video ("V_VP9") and Opus audio ("A_OPUS").
  [[nodiscard]] bool SetVideoSettings(std::uint64_t track, const VideoTrackSettings& settings);
  bool SetAudioSettings(std::uint64_t track, const AudioTrackSettings& settings);
  [[nodiscard]] bool CuesTrack(std::uint64_t track);
  bool AddFrame(const std::uint8_t* data, std::uint64_t length, std::uint64_t track, std::uint64_t timestampNs,
                bool key);
  // Writes what waits, the cues, the seek head and the duration.
  [[nodiscard]] bool Finalize();

 private:
  const std::unique_ptr<codecsdk::WebmSegmentWriter> segment_;
};

}  // namespace platform::webm
