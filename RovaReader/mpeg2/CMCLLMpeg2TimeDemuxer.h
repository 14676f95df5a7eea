#pragma once
// Time-addressed pictures of an MPEG program or transport stream: every
// request becomes a time stamp and is answered from a small cache of
// decoded pictures (the one within a hundredth of a frame of it, else the
// one on screen then), decoding forward or seeking only when the cache
// cannot answer; the picture is copied from the cache into the caller's
// frame.

#include "RovaReader/delivery/DecodedPictureCache.h"
#include "RovaReader/mpeg2/CMCLLMpeg2DemuxerBase.h"

class CMCLLMpeg2TimeDemuxer final : public CMCLLMpeg2DemuxerBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger);
  explicit CMCLLMpeg2TimeDemuxer(IRovaLogger* logger) : CMCLLMpeg2DemuxerBase(logger) {}

  HRESULT GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;
  HRESULT GetVideoKeyFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags, INT* deliveredFrame,
                           INT64* deliveredTime) noexcept override;
  HRESULT GetVideoFrameByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                              INT64* deliveredTime) noexcept override;

 protected:
  void OnActivate() override;

 private:
  // The picture for target into destination; the delivered time stamp.
  [[nodiscard]] HRESULT GetCachedPicture(INT64 target, UINT fourCC, IRovaVideoFrame* destination, INT64* delivered);
  [[nodiscard]] HRESULT DecodeTowards(INT64 target, UINT fourCC);
  [[nodiscard]] HRESULT SeekAndCacheTarget(INT64 target, UINT fourCC);
  [[nodiscard]] HRESULT BlackAtTheEnd(INT64 target, UINT fourCC, IRovaVideoFrame* destination, INT64* delivered);
  INT64 Tolerance() const;

  DecodedPictureCache pictures_;
};
