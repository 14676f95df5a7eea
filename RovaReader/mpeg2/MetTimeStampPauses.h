#pragma once
// The pauses in a video stream's time stamps that reading it has met, for a
// stream read without an index of its pictures: a picture delivered well
// after the time it was searched for, with no sample read since the last
// move between it and a picture before that time, follows a pause. The
// frames of a pause show the last picture before it; once met, a pause is
// known until the stream is closed. Times in 27 MHz ticks. Used on one
// thread at a time.

#include <array>
#include <cstddef>
#include <vector>

#include "platform/win/Types.h"

class MetTimeStampPauses {
 public:
  // A move of the stream: the samples read so far no longer lead to the
  // next picture.
  void Moved();
  // A sample handed to the decoder, with its presentation time (-1 none).
  void Read(INT64 time);
  // Whether the picture at `delivered`, which a search for target gave,
  // lies past a pause not known before; frame: the stream's frame period.
  [[nodiscard]] bool Meet(INT64 target, INT64 delivered, INT64 frame);
  // The time of the last picture before the known pause that time lies
  // in; -1 when it lies in none.
  INT64 PictureBefore(INT64 time) const;
  void Clear();

 private:
  struct Pause {
    INT64 before;  // the last picture's time before it
    INT64 after;   // the first picture's after it
  };
  // More than a decoder reads ahead of the picture it hands out.
  static constexpr std::size_t kRecentSamples = 64;

  std::array<INT64, kRecentSamples> recent_{};
  std::size_t readCount_ = 0;
  std::vector<Pause> pauses_;
};
