#pragma once
// The times of the samples put into a muxer instance, made fit for the
// writers: every timed frame is moved by one offset so that the first
// sample lies 10 s in (90 kHz times then never go below 0), kept inside
// the 33-bit range of the MPEG clock, and a frame without a time gets one
// from its decoding time or from the frame before it. Locked: video and
// audio may be put from different threads.

#include <cstdint>
#include <mutex>

class SampleTiming {
 public:
  static constexpr std::int64_t kWrap = std::int64_t{1} << 33;

  // frameSeconds: the first video track's frame duration (1001/30000 without video).
  explicit SampleTiming(double frameSeconds) : frameSeconds_(frameSeconds) {}

  // start and end in seconds (-1 none); frameType 0 to 4. Both are
  // changed in place.
  void Normalise(std::int32_t frameType, double& start, double& end);
  // Clears the first-sample set-up, taken again from the next sample; the
  // offset stays.
  void NewFile();
  double FrameSeconds() const { return frameSeconds_; }
  // A time in seconds moved as Normalise moved the samples' times.
  double Moved(double seconds);

  // Brings a 90 kHz value into 0 <= v < 2^33 by one step.
  static std::int64_t Wrap(std::int64_t value);

 private:
  std::mutex lock_;
  const double frameSeconds_;
  bool firstSeen_ = false;
  bool offsetSet_ = false;
  std::int64_t offset_ = 0;
  double startOffset_ = 0;
  double lastSynthesised_ = 0;
};
