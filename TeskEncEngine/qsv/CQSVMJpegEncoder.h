#pragma once
// The Quick Sync Motion JPEG back end: baseline JPEG from YUY2 at the record's quality (90 when outside 1 to 100,
// written back), square samples, no rate control. Made with CreateInstance; Reopen starts the next file with a fresh
// encoder from the kept settings.

#include "TeskEncEngine/qsv/CQSVCodecEncoder.h"
#include "TeskEncodeParam.h"

class CQSVMJpegEncoder final : public CQSVCodecEncoder<TeskMJpegEncodeParam> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                              TeskMJpegEncodeParam* record);

  using CQSVCodecEncoder::CQSVCodecEncoder;

  [[nodiscard]] HRESULT Init(TeskMJpegEncodeParam* record) { return InitWith(record); }

  TeskCodecType GetCodecType() noexcept override { return TeskCodec_MotionJpeg; }
  // Motion JPEG runs at a quality, not a bitrate.
  INT GetBitrate() noexcept override { return 0; }

 protected:
  const wchar_t* ClassName() const override { return L"CQSVMJpegEncoder"; }
  HRESULT Prepare(TeskMJpegEncodeParam& record) override;
  void GetAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW, mfxU16* ratioH) override;
};
