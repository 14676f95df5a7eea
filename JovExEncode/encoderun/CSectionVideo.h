#pragma once
// The pictures of one source section, read at the run's speed and queued
// for the pipeline: straight from the reader (in slow motion an interlaced
// frame becomes its two fields, each shown as a progressive picture), or
// through the frame-rate converter when the section's rate or field order
// differs from the output's.
//
// Threads: the encode thread only; the converter calls back on it during a
// push.

#include <deque>
#include <memory>

#include "JovExEncode/encoderun/CEncodeFrameQueue.h"
#include "JovExEncode/encoderun/EncodeRun.h"
#include "RovaFileReader.h"
#include "RovaFrameRateConverter.h"
#include "platform/com/ComPtr.h"

class CSectionVideo {
 public:
  CSectionVideo(const EncodeRunContext& run, CEncodeFrameQueue& queue) : run_(run), queue_(queue) {}

  // Reads from source, whose frames have format; with a converter when the
  // destination's rate differs (or its field order, unless the output only
  // asks for progressive pictures). The converter's failure, logged.
  [[nodiscard]] HRESULT Prepare(IRovaFileReader* source, IRovaVideoInfo* format);
  bool Converts() const { return converter_ != nullptr; }
  UINT64 SourceRate() const { return sourceRate_; }
  // The converter's pictures past the first given are let go unqueued.
  void LimitConvertedPictures(INT64 pictures) { convertedLimit_ = pictures; }

  // The pictures at position (hundredths of a source frame); *delivered
  // gets the output frames they made.
  [[nodiscard]] HRESULT Read(INT position, INT speed, INT* delivered);
  // The converter's last pictures at the end of the section.
  [[nodiscard]] HRESULT Flush(INT* delivered);

 private:
  struct FRC_FRAME_INFO {
    platform::ComPtr<IRovaVideoFrame> frame;
    UINT64 index = 0;
  };

  [[nodiscard]] HRESULT ReadSourceFrame(INT position, INT speed);
  [[nodiscard]] HRESULT MakeFieldFrame(INT position, IRovaVideoFrame* frame);
  [[nodiscard]] HRESULT ReadFrameThroughConverter(INT index, INT* delivered);
  [[nodiscard]] HRESULT QueueConverted(INT* delivered);
  [[nodiscard]] static HRESULT OnConvertedFrame(UINT64 outputIndex, IRovaVideoFrame* picture, UINT64 value,
                                                void* context);

  const EncodeRunContext& run_;
  CEncodeFrameQueue& queue_;
  platform::ComPtr<IRovaFileReader> source_;
  platform::ComPtr<IRovaVideoFrame> sourceFrame_;
  platform::ComPtr<IRovaVideoFrame> fieldFrame_;
  // The field frames' own scaler: the run's serves the queue thread.
  platform::ComPtr<IRovaStretch> fieldScaler_;
  platform::ComPtr<IRovaFrameRateConverter> converter_;
  UINT64 sourceRate_ = 0;
  INT64 convertedLimit_ = 0;
  INT64 convertedQueued_ = 0;
  std::deque<std::shared_ptr<FRC_FRAME_INFO>> converted_;
  std::deque<std::shared_ptr<FRC_FRAME_INFO>> convertedPool_;
};
