#pragma once
// The NVENC H.264 back end. Made with CreateInstance; Reopen starts the
// next file with a new session from the kept record.

#include "TeskEncEngine/nvenc/CNvEncCodecEncoder.h"

class CNvEncAvcEncoder final : public CNvEncCodecEncoder<TeskAvcEncodeParam> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                              TeskAvcEncodeParam* record);

  CNvEncAvcEncoder(ITeskLogger* logger, IRovaVideoInfo* format)
      : CNvEncCodecEncoder(logger, format, NvEncCodec::Avc, L"CNvEncAvcEncoder::Init()") {}

  TeskCodecType GetCodecType() noexcept override { return TeskCodec_H264; }
};
