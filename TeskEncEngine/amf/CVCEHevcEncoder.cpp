/*
 * Turns a HEVC encode record into properties of an AMF component and then starts that component.
 * CreateAmfEncoder runs the steps in a fixed order and stops at the first failure: creation,
 * profile and level, frame, rate control, colour, start. The profile step also picks the surface
 * format in inputFormat_, which the final InitComponent reads. Property names and logged constants
 * use the kNaming prefixes in the shared steps and are spelled out here.
 */
#include "TeskEncEngine/amf/CVCEHevcEncoder.h"

#include "RovaVideoInfo.h"
#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"

namespace hw = platform::hw;

namespace {

// The record's level (ten times the level number) as the runtime counts
// it (thirty times); 0 lets the frame height choose.
int HevcLevel(INT level, INT height) {
  // A frame height of 1080 gives 123 (level 4.1), 2160 gives 153 (5.1) and anything taller 183
  // (6.1).
  switch (level) {
    case 0:
      return height <= 1080 ? 123 : height <= 2160 ? 153 : 183;
    case 10:
      return 30;
    case 20:
      return 60;
    case 21:
      return 63;
    case 30:
      return 90;
    case 31:
      return 93;
    case 40:
      return 120;
    case 50:
      return 150;
    case 51:
      return 153;
    case 52:
      return 156;
    case 60:
      return 180;
    case 61:
      return 183;
    case 62:
      return 186;
    // Level 41 has no case of its own and gets its correct value, 123, here. Unlisted levels end
    // up at 4.1 too.
    default:
      return 123;
  }
}

}  // namespace

HRESULT CVCEHevcEncoder::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                        TeskHevcEncodeParam* record) {
  return CreateVideoBackEndInstance<CVCEHevcEncoder>(out, logger, format, record);
}

// Called from Init, which copies the record only after success, so the device written here is in
// the kept copy that Reopen later uses. On failure Init calls Close, so nothing is undone here.
HRESULT CVCEHevcEncoder::CreateAmfEncoder(TeskHevcEncodeParam& record) {
  record.UsedEncodeDevice = record.EncodeDevice;
  HRESULT hr = CreateComponent(L"AMFVideoEncoderHW_HEVC", kNaming);
  if (SUCCEEDED(hr)) hr = SetProfileAndLevel(record);
  if (SUCCEEDED(hr)) hr = SetFrameProperties(record);
  if (SUCCEEDED(hr)) hr = SetRateControlProperties(record);
  if (SUCCEEDED(hr)) hr = SetColorProperties(record);
  return SUCCEEDED(hr) ? InitComponent() : hr;
}

// Profile 6 selects Main 10 and P010 surfaces; other values select Main and NV12.
// SetFrameProperties repeats the same test for the bit depth, and the two must agree.
HRESULT CVCEHevcEncoder::SetProfileAndLevel(const TeskHevcEncodeParam& record) {
  std::unique_ptr<hw::AmfCaps> caps;
  m_pAmfEncoder->GetCaps(&caps);
  const std::int64_t maxLevel = ReadCap(caps.get(), L"HevcMaxLevel");
  const bool main10 = record.Profile == 6;
  const int profile = main10 ? 2 : 1;
  inputFormat_ = main10 ? hw::kAmfSurfaceP010 : hw::kAmfSurfaceNV12;
  if (!Put(L"HevcProfile", profile)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_PROFILE, %d) failed", profile);
    return TESK_E_AMF_COMPONENT;
  }
  const int level = HevcLevel(record.Level, format_->GetHeight());
  // A level above the hardware's is refused, not lowered as bitrates are: with a maximum of 153,
  // level 60 becomes 180 and fails. A maximum of 0 skips the check.
  if (maxLevel && level > maxLevel) {
    log_.Error(L"indicated level (%d) is not supported. supported max level is (%d)", level,
               static_cast<int>(maxLevel));
    return TESK_E_AMF_COMPONENT;
  }
  if (!Put(L"HevcProfileLevel", level)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_PROFILE_LEVEL, %d) failed", level);
    return TESK_E_AMF_COMPONENT;
  }
  // Dividing by 30 restores the usual level number: 153 is logged as 5.1.
  log_.Info(L"profile and level : %s @ %.1f", main10 ? L"Main10" : L"Main", level / 30.0);
  return S_OK;
}

HRESULT CVCEHevcEncoder::SetFrameProperties(const TeskHevcEncodeParam& record) {
  const HRESULT hr = SetFrameFormat(kNaming);
  if (FAILED(hr)) return hr;
  const int depth = record.Profile == 6 ? 10 : 8;
  if (!Put(L"HevcColorBitDepth", depth)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_COLOR_BIT_DEPTH, %d) failed", depth);
    return TESK_E_AMF_COMPONENT;
  }
  return S_OK;
}

// Sets the preset, the method, the bitrates and the GOP. RateControlMode decides which extra
// properties follow: 0 turns on filler data, 1 sets the peak bitrate and 2 sets the fixed QPs. The
// bitrate is widened to 64 bits before it is multiplied by 6, since 1,000,000,000 times 6 would
// overflow 32 bits.
HRESULT CVCEHevcEncoder::SetRateControlProperties(const TeskHevcEncodeParam& record) {
  std::unique_ptr<hw::AmfCaps> caps;
  m_pAmfEncoder->GetCaps(&caps);
  const INT quality = record.EncodeQuality;
  // Qualities 1 to 3 give preset 0 and 5 to 7 give 10. Quality 4 and values outside 1 to 7 give
  // the middle preset, 5.
  const INT64 preset = quality >= 1 && quality <= 3 ? 0 : quality >= 5 && quality <= 7 ? 10 : 5;
  if (!Put(L"HevcQualityPreset", preset)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_QUALITY_PRESET %I64d) failed", preset);
    return TESK_E_AMF_COMPONENT;
  }
  // Mode 0 becomes method 3 and mode 2 becomes method 0; mode 1 and unknown modes become method 2.
  const INT64 method = record.RateControlMode == 0 ? 3 : record.RateControlMode == 2 ? 0 : 2;
  if (!Put(L"HevcRateControlMethod", method)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_RATE_CONTROL_METHOD %I64d) failed", method);
    return TESK_E_AMF_COMPONENT;
  }
  // The HEVC stream reaches the H.264 stream's quality with 60 % of its bits.
  std::int64_t target = static_cast<std::int64_t>(static_cast<UINT>(record.Bitrate)) * 6 / 10;
  // The peak is taken whole, not cut to 60 %: 10,000,000 for both bitrates gives a target of
  // 6,000,000 and a peak of 10,000,000.
  std::int64_t peak = static_cast<UINT>(record.MaxBitrate);
  // Has to come before the Put calls, so that the target, the peak and the buffer size all use the
  // capped values.
  LimitBitrates(caps.get(), L"HevcMaxBitrate", target, peak);
  if (!Put(L"HevcTargetBitrate", target)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_TARGET_BITRATE %I64d) failed", static_cast<INT64>(target));
    return TESK_E_AMF_COMPONENT;
  }
  if (record.RateControlMode == 1 && !Put(L"HevcPeakBitrate", peak)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_PEAK_BITRATE %I64d) failed", static_cast<INT64>(peak));
    return TESK_E_AMF_COMPONENT;
  }
  // A buffer of as many bits as the target spends in a second, so it holds one second of stream at
  // that rate.
  if (!Put(L"HevcVBVBufferSize", target)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_VBV_BUFFER_SIZE %I64d) failed", static_cast<INT64>(target));
    return TESK_E_AMF_COMPONENT;
  }
  if (record.RateControlMode == 0 && !PutBool(L"HevcFillerDataEnable", true)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_FILLER_DATA_ENABLE %d) failed", 1);
    return TESK_E_AMF_COMPONENT;
  }
  if (record.RateControlMode == 2) {
    const INT64 qp = record.ConstantQP;
    if (!Put(L"HevcQP_P", qp)) {
      log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_QP_P %I64d) failed", qp);
      return TESK_E_AMF_COMPONENT;
    }
    if (!Put(L"HevcQP_I", qp)) {
      log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_QP_I %I64d) failed", qp);
      return TESK_E_AMF_COMPONENT;
    }
  }
  // A GopNum of 0 means 15 frames.
  const int gop = record.GopNum ? record.GopNum : 15;
  if (!Put(L"HevcGOPSize", gop)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_GOP_SIZE %d) failed", gop);
    return TESK_E_AMF_COMPONENT;
  }
  // One GOP per IDR makes every GOP start with an IDR picture, so the GOP size is also the
  // distance between IDR pictures.
  if (!Put(L"HevcGOPSPerIDR", 1)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_NUM_GOPS_PER_IDR %d) failed", 1);
    return TESK_E_AMF_COMPONENT;
  }
  return S_OK;
}

// Starts from the source's colour with the record's overrides applied, then replaces what cannot
// be signalled. The replacements come before the profile lookup and the Put calls, so these see
// the final values.
HRESULT CVCEHevcEncoder::SetColorProperties(const TeskHevcEncodeParam& record) {
  ColourInputs colour = SourceColour(ColourFields(record));
  // Main (8 bits) cannot carry BT.2020; Main 10 keeps it.
  if (record.Profile == 5 && colour.primaries == 9) colour.primaries = colour.transfer = colour.matrix = 1;
  // Not signalled: unspecified, as the other back ends write it.
  if (colour.primaries < 0) colour.primaries = 2;
  if (colour.transfer < 0) colour.transfer = 2;
  if (colour.matrix < 0) colour.matrix = 2;
  if (!Put(L"HevcNominalRange", colour.fullRange ? 1 : 0)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_NOMINAL_RANGE %d) failed", colour.fullRange);
    return TESK_E_AMF_COMPONENT;
  }
  if (!Put(L"HevcInColorTransferChar", colour.transfer)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_INPUT_TRANSFER_CHARACTERISTIC %d) failed", colour.transfer);
    return TESK_E_AMF_COMPONENT;
  }
  // -1 (unknown) for primaries the table does not name.
  const INT profile = ColourProfile(colour.primaries, colour.fullRange);
  if (!Put(L"HevcInColorProfile", profile)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_INPUT_COLOR_PROFILE %d) failed", profile);
    return TESK_E_AMF_COMPONENT;
  }
  // Input and output get the same profile and primaries, so the component is given no colour
  // difference to convert.
  if (!Put(L"HevcOutColorProfile", profile)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_OUTPUT_COLOR_PROFILE %d) failed", profile);
    return TESK_E_AMF_COMPONENT;
  }
  if (!Put(L"HevcInColorPrimaries", colour.primaries)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_INPUT_COLOR_PRIMARIES %d) failed", colour.primaries);
    return TESK_E_AMF_COMPONENT;
  }
  if (!Put(L"HevcOutColorPrimaries", colour.primaries)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_HEVC_OUTPUT_COLOR_PRIMARIES %d) failed", colour.primaries);
    return TESK_E_AMF_COMPONENT;
  }
  log_.Info(L"IsRangeFull : %d, ColorPrimaries : %d, TransferCharacteristics : %d, MatrixCoefficients : %d",
            colour.fullRange, colour.primaries, colour.transfer, colour.matrix);
  return S_OK;
}
