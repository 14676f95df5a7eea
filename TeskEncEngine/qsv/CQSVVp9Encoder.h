#pragma once
// The Quick Sync VP9 back end: no capability check, VP9 profiles 0 to 3 by the record's Profile 10 to 13, the VP9
// parameter buffer with the true size and no IVF headers, and the reduced sample aspect ratio. Made with
// CreateInstance; Reopen starts the next file with a fresh encoder from the kept settings.

#include "TeskEncEngine/qsv/CQSVCodecEncoder.h"
#include "TeskEncodeParam.h"

class CQSVVp9Encoder final : public CQSVCodecEncoder<TeskVp9EncodeParam> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                              TeskVp9EncodeParam* record);

  using CQSVCodecEncoder::CQSVCodecEncoder;

  [[nodiscard]] HRESULT Init(TeskVp9EncodeParam* record) { return InitWith(record); }

  TeskCodecType GetCodecType() noexcept override { return TeskCodec_Vp9; }
  INT GetBitrate() noexcept override { return kept_ ? kept_->Bitrate : 0; }

 protected:
  const wchar_t* ClassName() const override { return L"CQSVVp9Encoder"; }
  HRESULT Prepare(TeskVp9EncodeParam& record) override;
  void GetAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW, mfxU16* ratioH) override;

 private:
  mfxExtVP9Param vp9Param_{};
};
