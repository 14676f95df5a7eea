#pragma once
// The sound of one presented frame, read from the file under a timeline
// position: the samples the playback step covers, reversed when playing
// backwards, stretched or squeezed into exactly one frame's worth of that
// file's samples, each block joined to the one before without a gap or an
// overlap of one sample.
// Threads: one caller at a time (the playback thread).

#include <atomic>

#include "RovaPlayer/track/CTrackReader.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"

class TimelineAudioBlocks {
 public:
  explicit TimelineAudioBlocks(IRovaLogger* logger);
  // The two scratch buffers and the sampling-rate converter.
  [[nodiscard]] HRESULT Initialize();

  // One block for position (sixteenths of a frame) at step into audio; the
  // failure when nothing could be read. startMark and endMark are the first
  // and the end sample (exclusive) of the last block read, in its file's
  // sample numbers, -1 when unknown; the player unsets them when the
  // position jumps.
  [[nodiscard]] HRESULT Read(CTrackReader& track, INT64 position, INT step, IRovaAudioFrame* audio,
                             std::atomic<INT64>& startMark, std::atomic<INT64>& endMark);

 private:
  const CRovaLog log_;
  platform::ComPtr<IRovaBuffer> scratch_[2];
  platform::ComPtr<IRovaSamplingRateConverter> converter_;
};
