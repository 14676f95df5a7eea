#pragma once
// The source stage's conversion of a source's IN/OUT ticks into the frame
// and sample ranges the run reads, clamped to what the file holds.

#include "JovExEncode/encodesource/SourceInfo.h"
#include "RovaAudio.h"
#include "RovaVideoInfo.h"
#include "TeskLogger.h"

// Frames at the format's rate, 0..totalFrames, for the source and each of
// its overlays; unset IN becomes 0 and unset OUT the end of the file (the
// source's OUT ticks follow it). A clamp is logged as a warning.
void SetSourceFrameRange(_SOURCE_INFO& source, IRovaVideoInfo* format, INT totalFrames, ITeskLogger* logger);

// Sample positions at the format's rate, 0..length; unset IN becomes 0 and
// unset OUT the end of the audio (its ticks are kept for the source).
void SetSourceSampleRange(_SOURCE_INFO& source, IRovaAudioInfo* format, INT64 length);

// The frame at ticks for a rate of numerator/denominator, truncated, within
// 0..2 147 483 647; used for sources that have no video of their own.
INT FrameAtTicks(INT64 ticks, INT64 numerator, INT64 denominator);

// How long the run's output of the placed sources is at speed percent,
// 27 MHz ticks: their IN to OUT together (an OUT past a file's end counts
// as given); 0 when a source's OUT is not known.
INT64 SourcesOutputLength(const EncodeSourceList& sources, INT speed);
