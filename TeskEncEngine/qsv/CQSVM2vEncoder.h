#pragma once
// The Quick Sync MPEG-2 video back end: the capability check, Main profile at the record's level, the level's buffer
// size, and the reduced sample aspect ratio; no extended buffers, so colour is converted but not signalled. Made with
// CreateInstance; Reopen starts the next file with a fresh encoder from the kept settings.

#include "TeskEncEngine/qsv/CQSVCodecEncoder.h"
#include "TeskEncodeParam.h"

class CQSVM2vEncoder final : public CQSVCodecEncoder<TeskM2vEncodeParam> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                              TeskM2vEncodeParam* record);

  using CQSVCodecEncoder::CQSVCodecEncoder;

  [[nodiscard]] HRESULT Init(TeskM2vEncodeParam* record) { return InitWith(record); }

  TeskCodecType GetCodecType() noexcept override { return TeskCodec_Mpeg2Video; }
  INT GetBitrate() noexcept override { return kept_ ? kept_->Bitrate : 0; }

 protected:
  const wchar_t* ClassName() const override { return L"CQSVM2vEncoder"; }
  HRESULT Prepare(TeskM2vEncodeParam& record) override;
  void GetAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW, mfxU16* ratioH) override;
};
