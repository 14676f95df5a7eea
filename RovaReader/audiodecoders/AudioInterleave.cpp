/*
 * Holds the stream selection, read planning and frame copying for interleaved audio.
 */
#include "RovaReader/audiodecoders/AudioInterleave.h"

#include <cstring>

#include "common/log/RovaLog.h"

std::vector<std::size_t> SelectInterleavedStreams(IRovaLogger* logger, std::span<const AudioStreamShape> shapes) {
  std::vector<std::size_t> chosen;
  if (shapes.empty()) return chosen;
  // The first stream is the reference and matches itself, so a non-empty input gives at least
  // index 0. Channel counts may differ.
  const AudioStreamShape& first = shapes.front();
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const AudioStreamShape& shape = shapes[i];
    if (shape.samplesPerSec == first.samplesPerSec && shape.bitsPerSample == first.bitsPerSample) {
      chosen.push_back(i);
      continue;
    }
    CRovaLog(logger).Warn(
        L"audio stream %zu (%d Hz, %d bits) does not match the first stream (%d Hz, %d bits), skipped", i,
        shape.samplesPerSec, shape.bitsPerSample, first.samplesPerSec, first.bitsPerSample);
  }
  return chosen;
}

// With position 0, count 1000 and startOffset -300, the stream position is -300: 300 frames stay
// silent and the decoder reads 700 from its frame 0.
StreamReadPlan PlanStreamRead(INT64 position, UINT count, INT64 startOffset) {
  const INT64 streamPosition = position + startOffset;
  if (streamPosition >= 0) return {0, streamPosition, count, count};
  // The read ends at or before the stream's first frame, so the decoder is asked for nothing.
  if (streamPosition + count < 1) return {count, 0, 0, count};
  const auto silent = static_cast<UINT>(-streamPosition);
  return {silent, 0, count - silent, count - silent};
}

void CopyIntoInterleavedSlice(const BYTE* source, UINT streamBlockAlign, UINT frames, BYTE* destination,
                              UINT combinedBlockAlign) {
  // The frame index is widened to size_t before multiplying, so large blocks do not wrap a 32-bit
  // offset.
  for (UINT frame = 0; frame < frames; ++frame) {
    std::memcpy(destination + std::size_t{frame} * combinedBlockAlign, source + std::size_t{frame} * streamBlockAlign,
                streamBlockAlign);
  }
}
