#pragma once
// The NVENC HEVC back end. Made with CreateInstance; Reopen starts the
// next file with a new session from the kept record.

#include "TeskEncEngine/nvenc/CNvEncCodecEncoder.h"

class CNvEncHevcEncoder final : public CNvEncCodecEncoder<TeskHevcEncodeParam> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                              TeskHevcEncodeParam* record);

  CNvEncHevcEncoder(ITeskLogger* logger, IRovaVideoInfo* format)
      : CNvEncCodecEncoder(logger, format, NvEncCodec::Hevc, L"CNvEncHevcEncoder::Init()") {}

  TeskCodecType GetCodecType() noexcept override { return TeskCodec_Hevc; }
};
