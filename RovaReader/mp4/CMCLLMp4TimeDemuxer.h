#pragma once
// Time-addressed pictures of an MP4/QuickTime file: every request becomes a
// time stamp and is served from a cache of decoded pictures, decoding
// forward or seeking only when the cache cannot answer; the picture is
// copied from the cache into the caller's frame. Cached frames are reused
// through a free list instead of being made anew.

#include "RovaReader/delivery/DecodedPictureCache.h"
#include "RovaReader/mp4/CMCLLMp4DemuxerBase.h"

class CMCLLMp4TimeDemuxer final : public CMCLLMp4DemuxerBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger);
  explicit CMCLLMp4TimeDemuxer(IRovaLogger* logger) : CMCLLMp4DemuxerBase(logger) {}

  HRESULT GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;
  HRESULT GetVideoKeyFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags, INT* deliveredFrame,
                           INT64* deliveredTime) noexcept override;
  HRESULT GetVideoFrameByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                              INT64* deliveredTime) noexcept override;

 protected:
  void OnActivate() override;

 private:
  [[nodiscard]] HRESULT Serve(INT64 target, UINT fourCC, IRovaVideoFrame* destination, INT64* delivered);
  [[nodiscard]] HRESULT DecodeToward(INT64 target, UINT fourCC);
  [[nodiscard]] HRESULT SeekFill(INT64 target, UINT fourCC);
  [[nodiscard]] HRESULT DeliverBlack(INT64 target, UINT fourCC, IRovaVideoFrame* destination, INT64* delivered);
  INT64 Tolerance() const;

  DecodedPictureCache pictures_;
};
