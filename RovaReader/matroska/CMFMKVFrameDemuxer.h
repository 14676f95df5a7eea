#pragma once
// The frame-addressed Matroska/WebM demuxer: frame N is the N-th picture
// from the first video sample. It decodes forward from the last picture it
// delivered and seeks only for a frame behind it or more than three seconds
// ahead.

#include "RovaReader/matroska/CMFMKVDemuxerBase.h"

class CMFMKVFrameDemuxer final : public CMFMKVDemuxerBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger);
  explicit CMFMKVFrameDemuxer(IRovaLogger* logger) : CMFMKVDemuxerBase(logger) {}

  HRESULT GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;

 private:
  void ForgetVideoPosition() override { nextVideoFrame_ = -1; }
  [[nodiscard]] HRESULT DecodeFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT64 rate);
  [[nodiscard]] HRESULT FillBlack(INT frame, UINT fourCC, IRovaVideoFrame* destination);

  // The frame the next sequential decode delivers; -1 when unknown.
  INT nextVideoFrame_ = -1;
};
