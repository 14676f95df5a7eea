#pragma once
// The Quick Sync H.264 back end: the capability check, the H.264 encoder
// parameters (profile, level, GOP, rate control, coding option and video
// signal buffers) from a TeskAvcEncodeParam, and the aspect-ratio table.
// Made with CreateInstance; Reopen starts the next file with a fresh
// encoder from the kept settings.

#include <memory>

#include "TeskEncEngine/qsv/CQSVBaseEncoder.h"
#include "TeskEncodeParam.h"

class CQSVAvcEncoder final : public CQSVBaseEncoder {
 public:
  static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                TeskAvcEncodeParam* record);

  CQSVAvcEncoder(ITeskLogger* logger, IRovaVideoInfo* format) : CQSVBaseEncoder(logger, format) {}
  ~CQSVAvcEncoder() override;

  // Works on record: writes UsedEncodeDevice into it and keeps a copy.
  HRESULT Init(TeskAvcEncodeParam* record);

  TeskCodecType GetCodecType() override { return TeskCodec_H264; }
  INT GetBitrate() override { return kept_ ? kept_->Bitrate : 0; }
  HRESULT Reopen() override;

 protected:
  void GetAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW, mfxU16* ratioH) override;
  void GetColorDescriptionOverride(INT* primaries, INT* transfer, INT* matrix, INT* fullRange) override;
  void ForgetSettings() override { kept_.reset(); }

 private:
  HRESULT Prepare(TeskAvcEncodeParam& record);
  HRESULT CheckCapability();
  mfxStatus PrepareAvcEncodeParam(const TeskAvcEncodeParam& record, mfxVideoParam& parameters);

  std::unique_ptr<TeskAvcEncodeParam> kept_;
};
