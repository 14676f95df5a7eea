#pragma once
// Frame-addressed pictures of an MP4/QuickTime file, decoded straight into
// the caller's frame: a request a little after the last one decodes
// forward, any other seeks to the sync sample the picture depends on and
// decodes to it.

#include "RovaReader/mp4/CMCLLMp4DemuxerBase.h"

class CMCLLMp4FrameDemuxer final : public CMCLLMp4DemuxerBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger);
  explicit CMCLLMp4FrameDemuxer(IRovaLogger* logger) : CMCLLMp4DemuxerBase(logger) {}

  HRESULT GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;
  HRESULT GetVideoKeyFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags, INT* deliveredFrame,
                           INT64* deliveredTime) noexcept override;
  HRESULT GetVideoFrameByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                              INT64* deliveredTime) noexcept override;

 protected:
  void OnActivate() override;

 private:
  [[nodiscard]] HRESULT DecodeFrame(INT containerIndex, UINT fourCC, IRovaVideoFrame* destination, bool* streamEnded);

  // The container index of the last picture asked for; -1 none.
  INT lastRequest_ = -1;
};
