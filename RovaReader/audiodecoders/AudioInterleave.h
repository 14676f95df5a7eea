#pragma once
// How the MP4 demuxer lays several audio streams side by side in one block:
// which streams may share the block, where one stream's read starts against
// the video's start, and the copy of a stream's frames into its slice of
// every output frame. Stateless; any thread.

#include <cstddef>
#include <span>
#include <vector>

#include "RovaLogger.h"

struct AudioStreamShape {
  UINT samplesPerSec;
  UINT bitsPerSample;
  UINT channels;
};

// The streams (indexes into shapes, in order) that can be interleaved under
// the first stream's format: those of the same sampling rate and sample
// size. Each other stream is left out with a warning, since laying it into
// the block would play it at the wrong speed or as noise.
std::vector<std::size_t> SelectInterleavedStreams(IRovaLogger* logger, std::span<const AudioStreamShape> shapes);

// One stream's part of a read of count frames at a position counted from the
// video's start. startOffset is how many frames the stream starts before
// (positive) or after (negative) the video.
struct StreamReadPlan {
  // Frames at the front of the slice that stay silent: the stream has not
  // started there yet.
  UINT silentFrames;
  // Where the stream's decoder reads from, and how many frames.
  INT64 streamPosition;
  UINT decoderFrames;
  // The count the stream reports for the read.
  UINT reportedFrames;
};
StreamReadPlan PlanStreamRead(INT64 position, UINT count, INT64 startOffset);

// Copies frames rows of streamBlockAlign bytes, packed in source, to rows
// combinedBlockAlign bytes apart from destination. Any channel count and
// sample size: the bytes of a frame are copied as they are.
void CopyIntoInterleavedSlice(const BYTE* source, UINT streamBlockAlign, UINT frames, BYTE* destination,
                              UINT combinedBlockAlign);
