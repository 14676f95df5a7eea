#pragma once
// The AMF H.264 back end. Made with CreateInstance; Reopen starts the next
// file with a new runtime load, context and component from the kept record.

#include "TeskEncEngine/amf/CVCECodecEncoder.h"
#include "TeskEncodeParam.h"

class CVCEAvcEncoder final : public CVCECodecEncoder<TeskAvcEncodeParam> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                              TeskAvcEncodeParam* record);

  CVCEAvcEncoder(ITeskLogger* logger, IRovaVideoInfo* format)
      : CVCECodecEncoder(logger, format, L"CVCEAvcEncoder::Init()", L"CVCEAvcEncoder::Init() exception : ") {}

  TeskCodecType GetCodecType() noexcept override { return TeskCodec_H264; }

 protected:
  HRESULT CreateAmfEncoder(TeskAvcEncodeParam& record) override;

 private:
  static constexpr PropertyNaming kNaming{L"", L""};

  [[nodiscard]] HRESULT SetProfileAndLevel(const TeskAvcEncodeParam& record);
  [[nodiscard]] HRESULT SetRateControlProperties(const TeskAvcEncodeParam& record);
  [[nodiscard]] HRESULT SetColorProperties(const TeskAvcEncodeParam& record);
};
