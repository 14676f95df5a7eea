#pragma once
// The NVENC AV1 back end. Made with CreateInstance; Reopen starts the
// next file with a new session from the kept record.

#include "TeskEncEngine/nvenc/CNvEncCodecEncoder.h"

class CNvEncAv1Encoder final : public CNvEncCodecEncoder<TeskAv1EncodeParam> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                              TeskAv1EncodeParam* record);

  CNvEncAv1Encoder(ITeskLogger* logger, IRovaVideoInfo* format)
      : CNvEncCodecEncoder(logger, format, NvEncCodec::Av1, L"CNvEncAv1Encoder::Init()") {}

  TeskCodecType GetCodecType() noexcept override { return TeskCodec_Av1; }
};
