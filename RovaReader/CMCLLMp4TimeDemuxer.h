#pragma once
// Time-addressed pictures of an MP4/QuickTime file: every request becomes a
// time stamp and is served from a cache of decoded pictures, decoding
// forward or seeking only when the cache cannot answer; the picture is
// copied from the cache into the caller's frame. Cached frames are reused
// through a free list instead of being made anew.

#include <deque>
#include <memory>

#include "RovaReader/CMCLLMp4DemuxerBase.h"

class CMCLLMp4TimeDemuxer final : public CMCLLMp4DemuxerBase {
 public:
  static HRESULT CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger);
  explicit CMCLLMp4TimeDemuxer(IRovaLogger* logger) : CMCLLMp4DemuxerBase(logger) {}

  HRESULT GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) override;
  HRESULT GetVideoKeyFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags, INT* deliveredFrame,
                           INT64* deliveredTime) override;
  HRESULT GetVideoFrameByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                              INT64* deliveredTime) override;

 protected:
  void OnActivate() override;

 private:
  struct CachedPicture {
    platform::ComPtr<IRovaVideoFrame> frame;
    UINT fourCC = 0;
    INT64 time = -1;
  };
  using Picture = std::shared_ptr<CachedPicture>;

  HRESULT Serve(INT64 target, UINT fourCC, IRovaVideoFrame* destination, INT64* delivered);
  // The cached picture for target: one within a hundredth of a frame, else
  // the one before it when one after it exists too. The last pass takes
  // whichever neighbour there is.
  Picture Lookup(INT64 target, bool lastPass) const;
  HRESULT DecodeToward(INT64 target, UINT fourCC);
  HRESULT DecodeForward(INT limit, INT64 target, UINT fourCC);
  HRESULT SeekFill(INT64 target, UINT fourCC);
  HRESULT TakeEntry(UINT fourCC, Picture* entry);
  HRESULT Deliver(const CachedPicture& picture, IRovaVideoFrame* destination);
  HRESULT DeliverBlack(INT64 target, UINT fourCC, IRovaVideoFrame* destination, INT64* delivered);
  INT64 Tolerance() const;
  void KeepNewestOnly();
  void ForgetCache();

  std::deque<Picture> cache_;  // in decode order
  std::deque<Picture> free_;
};
