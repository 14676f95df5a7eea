#pragma once
// Time-addressed pictures of an MPEG program or transport stream: every
// request becomes a time stamp and is answered from a small cache of
// decoded pictures (the one within a hundredth of a frame of it, else the
// one on screen then), decoding forward or seeking only when the cache
// cannot answer; the picture is copied from the cache into the caller's
// frame. Cached frames are reused through a pool instead of being made anew.

#include <deque>
#include <memory>

#include "RovaReader/CMCLLMpeg2DemuxerBase.h"

class CMCLLMpeg2TimeDemuxer final : public CMCLLMpeg2DemuxerBase {
 public:
  static HRESULT CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger);
  explicit CMCLLMpeg2TimeDemuxer(IRovaLogger* logger) : CMCLLMpeg2DemuxerBase(logger) {}

  HRESULT GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) override;
  HRESULT GetVideoKeyFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags, INT* deliveredFrame,
                           INT64* deliveredTime) override;
  HRESULT GetVideoFrameByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                              INT64* deliveredTime) override;

 protected:
  void OnActivate() override;

 private:
  struct CachedVideoFrame {
    platform::ComPtr<IRovaVideoFrame> frame;
    UINT fourCC = 0;
    INT64 time = -1;
  };
  using Cached = std::shared_ptr<CachedVideoFrame>;

  // The picture for target into destination; the delivered time stamp.
  HRESULT GetCachedPicture(INT64 target, UINT fourCC, IRovaVideoFrame* destination, INT64* delivered);
  // strict: only a picture within the tolerance, or one with pictures on
  // both sides of the target; otherwise also the nearest one there is.
  Cached FindCachedPicture(INT64 target, bool strict) const;
  HRESULT DecodeTowards(INT64 target, UINT fourCC);
  HRESULT SeekAndCacheTarget(INT64 target, UINT fourCC);
  HRESULT DecodeAheadIntoCache(INT64 target, UINT fourCC, INT limit);
  HRESULT TakeCacheFrame(UINT fourCC, Cached* entry);
  HRESULT BlackAtTheEnd(INT64 target, UINT fourCC, IRovaVideoFrame* destination, INT64* delivered);
  INT64 Tolerance() const;
  void KeepLastOnly();
  void EmptyCacheIntoPool();

  std::deque<Cached> cache_;  // in decode order
  std::deque<Cached> pool_;
};
