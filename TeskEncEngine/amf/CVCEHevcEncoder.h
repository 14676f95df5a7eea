/*
 * Declares the HEVC encoder, which adds its own component setup to the shared AMF base. Init,
 * inherited from the template, calls CreateAmfEncoder after runtime and context are ready, and
 * keeps a copy of the record for Reopen when it succeeds.
 */
#pragma once
// The AMF HEVC back end (Main, or Main 10 from P010 surfaces). Made with
// CreateInstance; it encodes with 60 % of the record's bitrate.

#include "TeskEncEngine/amf/CVCECodecEncoder.h"
#include "TeskEncodeParam.h"

class CVCEHevcEncoder final : public CVCECodecEncoder<TeskHevcEncodeParam> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                              TeskHevcEncodeParam* record);

  CVCEHevcEncoder(ITeskLogger* logger, IRovaVideoInfo* format)
      : CVCECodecEncoder(logger, format, L"CVCEHevcEncoder::Init()", L"CVCEHevcEncoder::Init() exception : ") {}

  TeskCodecType GetCodecType() noexcept override { return TeskCodec_Hevc; }

 protected:
  // Takes the record by non-const reference, so what it writes there reaches the caller and the
  // kept copy.
  HRESULT CreateAmfEncoder(TeskHevcEncodeParam& record) override;

 private:
  static constexpr PropertyNaming kNaming{L"Hevc", L"HEVC_"};

  [[nodiscard]] HRESULT SetProfileAndLevel(const TeskHevcEncodeParam& record);
  [[nodiscard]] HRESULT SetFrameProperties(const TeskHevcEncodeParam& record);
  [[nodiscard]] HRESULT SetRateControlProperties(const TeskHevcEncodeParam& record);
  [[nodiscard]] HRESULT SetColorProperties(const TeskHevcEncodeParam& record);
};
