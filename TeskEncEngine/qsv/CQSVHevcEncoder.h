#pragma once
// The Quick Sync HEVC back end: the capability check, the profile corrections written back into the record (Main 10
// forces 10 bits; Main 4:2:2 10 without the hardware becomes Main 10), the HEVC encoder parameters with the coding
// option, size and video signal buffers, and the aspect-ratio table. Made with CreateInstance; Reopen starts the next
// file with a fresh encoder from the kept settings.

#include "TeskEncEngine/qsv/CQSVCodecEncoder.h"
#include "TeskEncodeParam.h"

class CQSVHevcEncoder final : public CQSVCodecEncoder<TeskHevcEncodeParam> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                              TeskHevcEncodeParam* record);

  using CQSVCodecEncoder::CQSVCodecEncoder;

  [[nodiscard]] HRESULT Init(TeskHevcEncodeParam* record) { return InitWith(record); }

  TeskCodecType GetCodecType() noexcept override { return TeskCodec_Hevc; }
  INT GetBitrate() noexcept override { return kept_ ? kept_->Bitrate : 0; }

 protected:
  const wchar_t* ClassName() const override { return L"CQSVHevcEncoder"; }
  HRESULT Prepare(TeskHevcEncodeParam& record) override;
  void GetAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW, mfxU16* ratioH) override;

 private:
  mfxExtHEVCParam hevcParam_{};
};
