#pragma once
// The Quick Sync AV1 back end: the capability check, Main/High/Pro profiles (P010 input at 10 bits), the level, the
// coding option and video signal buffers, and the aspect-ratio table. Made with CreateInstance; Reopen starts the next
// file with a fresh encoder from the kept settings.

#include "TeskEncEngine/qsv/CQSVCodecEncoder.h"
#include "TeskEncodeParam.h"

class CQSVAv1Encoder final : public CQSVCodecEncoder<TeskAv1EncodeParam> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                              TeskAv1EncodeParam* record);

  using CQSVCodecEncoder::CQSVCodecEncoder;

  [[nodiscard]] HRESULT Init(TeskAv1EncodeParam* record) { return InitWith(record); }

  TeskCodecType GetCodecType() noexcept override { return TeskCodec_Av1; }
  INT GetBitrate() noexcept override { return kept_ ? kept_->Bitrate : 0; }

 protected:
  const wchar_t* ClassName() const override { return L"CQSVAv1Encoder"; }
  HRESULT Prepare(TeskAv1EncodeParam& record) override;
  void GetAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW, mfxU16* ratioH) override;
};
