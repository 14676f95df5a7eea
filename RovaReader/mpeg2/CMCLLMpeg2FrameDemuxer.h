#pragma once
// Frame-addressed pictures of an MPEG program or transport stream, decoded
// straight into the caller's frame: a request up to three seconds after
// the last one decodes forward, any other seeks to the key picture the
// target depends on and decodes to it.

#include "RovaReader/mpeg2/CMCLLMpeg2DemuxerBase.h"

class CMCLLMpeg2FrameDemuxer final : public CMCLLMpeg2DemuxerBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger);
  explicit CMCLLMpeg2FrameDemuxer(IRovaLogger* logger) : CMCLLMpeg2DemuxerBase(logger) {}

  HRESULT GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;
  HRESULT GetVideoKeyFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags, INT* deliveredFrame,
                           INT64* deliveredTime) noexcept override;
  HRESULT GetVideoFrameByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                              INT64* deliveredTime) noexcept override;

 protected:
  void OnActivate() override;

 private:
  // Seeks for the picture of stream index j at target and decodes it into
  // destination; near the end a failed seek is tried again from earlier.
  // With endedAfterTarget the decoder is fed nothing after the target's
  // picture, and it tells whether the stream ended there.
  [[nodiscard]] HRESULT SeekAndDecodeTarget(INT64 target, INT j, UINT fourCC, IRovaVideoFrame* destination,
                                            INT64* deliveredTime, bool* endedAfterTarget = nullptr);
  // A seek for stream index j, stepping back near the end when it fails;
  // e is how far it stepped back.
  [[nodiscard]] HRESULT SeekNearEnd(INT64 target, INT j, INT64* reference, INT64* e);
  // The black picture and S_FALSE when a failed request lies near the end.
  [[nodiscard]] HRESULT EndOfStreamAnswer(HRESULT failure, INT j, INT frame, UINT fourCC, IRovaVideoFrame* destination);

  // The stream index of the last frame-addressed request; -1 none.
  INT lastRequest_ = -1;
};
