#pragma once
// The Quick Sync H.264 back end: the capability check, the H.264 encoder
// parameters (profile, level, GOP, rate control, coding option and video
// signal buffers) from a TeskAvcEncodeParam, and the aspect-ratio table.
// Unlike the other codecs it ends Init on a refused session with the
// session's own code. Made with CreateInstance; Reopen starts the next file
// with a fresh encoder from the kept settings.

#include "TeskEncEngine/qsv/CQSVCodecEncoder.h"
#include "TeskEncodeParam.h"

class CQSVAvcEncoder final : public CQSVCodecEncoder<TeskAvcEncodeParam> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                              TeskAvcEncodeParam* record);

  using CQSVCodecEncoder::CQSVCodecEncoder;

  // Works on record: writes UsedEncodeDevice into it and keeps a copy.
  [[nodiscard]] HRESULT Init(TeskAvcEncodeParam* record) { return InitWith(record); }

  TeskCodecType GetCodecType() noexcept override { return TeskCodec_H264; }
  INT GetBitrate() noexcept override { return kept_ ? kept_->Bitrate : 0; }

 protected:
  const wchar_t* ClassName() const override { return L"CQSVAvcEncoder"; }
  HRESULT Prepare(TeskAvcEncodeParam& record) override;
  void GetAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW, mfxU16* ratioH) override;

 private:
  mfxStatus PrepareAvcEncodeParam(const TeskAvcEncodeParam& record, mfxVideoParam& parameters);
};
