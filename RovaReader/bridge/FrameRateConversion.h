#pragma once
// The broadcast rate pairs a reader may be converted between by dropping or
// repeating whole frames, and the arithmetic that maps converted frames to
// source frames.

#include <optional>

#include "RovaVideoInfo.h"

class FrameRateConversion {
 public:
  // The accepted conversion from source (with its field order) to target,
  // or none. Rates compare as exact pairs: 120000/2002 is not 60000/1001.
  static std::optional<FrameRateConversion> Find(UINT64 source, INT sourceFieldOrder, UINT64 target);

  // What the log says about the conversion, "created : 59.94p -> 29.97p".
  const wchar_t* Description() const { return description_; }

  // The source frame nearest to a converted frame's time, a tie going to the
  // later one; none for a negative frame or a result past the 32-bit range.
  std::optional<INT> SourceFrame(INT frame) const;

  // The whole converted frames a source of that many frames holds.
  INT ConvertedFrames(INT sourceFrames) const;

 private:
  FrameRateConversion(UINT64 source, UINT64 target, const wchar_t* description);

  // Source frames per converted frame, as sourceSpan / targetSpan.
  INT64 sourceSpan_;
  INT64 targetSpan_;
  const wchar_t* description_;
};
