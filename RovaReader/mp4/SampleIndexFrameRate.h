#pragma once
// The frame rate a recorder file really has, read from the durations of its
// video samples rather than from the container's nominal rate, which the
// recorders write rounded. Stateless; any thread.

#include <span>

#include "RovaLogger.h"

// The frame duration in 27 MHz ticks that the sample durations stand for:
// the most frequent duration (the smallest of equally frequent ones) when at
// least 95 % of the samples have it, otherwise the truncated mean of the
// durations within 0.9 to 1.1 times it, so that jitter around the true
// period averages out. Durations of 0 or less (padding entries of a broken
// index) are left out of every count; 0 when no duration is left.
INT64 FrameDurationFromSampleDurations(std::span<const INT64> durations);

// The packed rate (numerator low) of those durations, snapped to the
// broadcast or film rate it stands for; 0 when they give no duration.
UINT64 FrameRateFromSampleDurations(IRovaLogger* logger, std::span<const INT64> durations);
