#pragma once
// Frame indexes of a video stream as the caller counts them (at the rate the
// decoder presents) against the stream's own samples (at the container's
// mean rate, sample count over duration), and the time stamp of a sample
// index. The two rates differ when the presented rate was snapped to a
// broadcast rate or corrected from the sample index. Time stamps are in
// 27 MHz ticks.

#include <optional>

#include "RovaLogger.h"

struct ContainerFrameRate {
  INT64 numerator;
  INT64 denominator;
};

// The container's mean rate, reduced: sample count over the duration, the
// duration taken in whole nanoseconds. None when either is 0.
std::optional<ContainerFrameRate> ContainerFrameRateOf(UINT sampleCount, double durationSeconds);

class FrameIndexMap {
 public:
  // presentedRate packs numerator (low) and denominator; without a container
  // rate, or without a presented one, both counts are the same.
  FrameIndexMap(UINT64 presentedRate, std::optional<ContainerFrameRate> container, INT64 videoStart);

  // -1 for an index no stream can hold.
  INT ContainerIndex(INT presented) const;
  INT PresentedIndex(INT container) const;
  INT64 TimeStampOf(INT container) const;
  // The number of presented frames of sampleCount samples.
  INT TotalFrames(UINT sampleCount) const;

 private:
  double num_;
  double den_;
  std::optional<ContainerFrameRate> container_;
  INT64 videoStart_;
};
