/*
 * Configures an AMF H.264 component from an encode record and the source format. The shared Init
 * calls CreateAmfEncoder once the runtime and context exist; it creates the component, then sets
 * profile and level, frame format, rate control and colour before initialising it. The first
 * failing step ends the chain, and Init then closes everything again. Values the record leaves
 * open are derived from the source or replaced by defaults, and limits are checked against the
 * component's capabilities where those can be read.
 */
#include "TeskEncEngine/amf/CVCEAvcEncoder.h"

#include "RovaVideoInfo.h"
#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"

namespace hw = platform::hw;

HRESULT CVCEAvcEncoder::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                       TeskAvcEncodeParam* record) {
  return CreateVideoBackEndInstance<CVCEAvcEncoder>(out, logger, format, record);
}

HRESULT CVCEAvcEncoder::CreateAmfEncoder(TeskAvcEncodeParam& record) {
  // Written before the component is made, so the copy of the record that Init keeps after success,
  // and that Reopen uses again, carries it too.
  record.UsedEncodeDevice = record.EncodeDevice;
  HRESULT hr = CreateComponent(L"AMFVideoEncoderVCE_AVC", kNaming);
  if (SUCCEEDED(hr)) hr = SetProfileAndLevel(record);
  if (SUCCEEDED(hr)) hr = SetFrameFormat(kNaming);
  if (SUCCEEDED(hr)) hr = SetRateControlProperties(record);
  if (SUCCEEDED(hr)) hr = SetColorProperties(record);
  // Initialisation comes last because the component must have its static properties by then; a
  // failed step returns its own code instead.
  return SUCCEEDED(hr) ? InitComponent() : hr;
}

HRESULT CVCEAvcEncoder::SetProfileAndLevel(const TeskAvcEncodeParam& record) {
  std::unique_ptr<hw::AmfCaps> caps;
  m_pAmfEncoder->GetCaps(&caps);
  // ReadCap gives 0 when the capabilities are null or the value cannot be read, and the checks
  // below take 0 as no known limit.
  const std::int64_t maxProfile = ReadCap(caps.get(), L"MaxProfile");
  const std::int64_t maxLevel = ReadCap(caps.get(), L"MaxLevel");
  // Record value 2 selects Baseline (66), 3 selects Main (77) and all others High (100). These are
  // the profile_idc numbers of H.264, and their rising order is what lets a plain comparison with
  // the maximum work.
  const int profile = record.Profile == 2 ? 66 : record.Profile == 3 ? 77 : 100;
  const wchar_t* const name = record.Profile == 2 ? L"Baseline" : record.Profile == 3 ? L"Main" : L"High";
  if (maxProfile && profile > maxProfile) {
    log_.Error(L"indicated profile (%d) is not supported. supported max profile is (%d)", profile,
               static_cast<int>(maxProfile));
    return TESK_E_AMF_COMPONENT;
  }
  if (!Put(L"Profile", profile)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_PROFILE, %d) failed", profile);
    return TESK_E_AMF_COMPONENT;
  }
  int level = record.Level;
  // Levels are held times ten, so 41 means 4.1. A value below 10 cannot be a level in this form
  // and asks for one derived from the source height and frame rate.
  if (level < 10) {
    const INT height = format_->GetHeight();
    const UINT64 rate = format_->GetFrameRate();
    const INT rateDen = RovaPairSecond(rate);
    // Whole frames per second: 60000/1001 gives 59, which still counts as 50 or more below. A zero
    // denominator gives 0, so the division is skipped and 1080 lines get level 41.
    const INT perSecond = rateDen ? RovaPairFirst(rate) / rateDen : 0;
    // For example, 576 lines give 31, 720 give 41, 1080 at 30 frames give 41, 1080 at 60 give 42
    // and 2160 give 52. The rate matters only at exactly 1080 lines.
    level = height <= 576 ? 31 : height < 1080 ? 41 : height == 1080 ? (perSecond >= 50 ? 42 : 41) : 52;
  }
  // A derived level is checked like a requested one: a 2160-line source needs 52 and is refused
  // when the component reports 51. The level is not lowered to fit.
  if (maxLevel && level > maxLevel) {
    log_.Error(L"indicated level (%d) is not supported. supported max level is (%d)", level,
               static_cast<int>(maxLevel));
    return TESK_E_AMF_COMPONENT;
  }
  if (!Put(L"ProfileLevel", level)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_PROFILE_LEVEL, %d) failed", level);
    return TESK_E_AMF_COMPONENT;
  }
  log_.Info(L"profile and level : %s @ %.1f", name, level / 10.0);
  return S_OK;
}

HRESULT CVCEAvcEncoder::SetRateControlProperties(const TeskAvcEncodeParam& record) {
  std::unique_ptr<hw::AmfCaps> caps;
  m_pAmfEncoder->GetCaps(&caps);
  const INT quality = record.EncodeQuality;
  // Qualities 1 to 3 map to preset 2, 5 to 7 to preset 1, and 4 or a value outside 1 to 7 to
  // preset 0.
  const int preset = quality >= 1 && quality <= 3 ? 2 : quality >= 5 && quality <= 7 ? 1 : 0;
  if (!Put(L"QualityPreset", preset)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_QUALITY_PRESET %d) failed", preset);
    return TESK_E_AMF_COMPONENT;
  }
  // The record and the component number their methods differently: mode 0 becomes 1, mode 2
  // becomes 0 and any other mode 2. The tests on RateControlMode further down use the record's
  // numbering, not this one.
  const int method = record.RateControlMode == 0 ? 1 : record.RateControlMode == 2 ? 0 : 2;
  if (!Put(L"RateControlMethod", method)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_RATE_CONTROL_METHOD %d) failed", method);
    return TESK_E_AMF_COMPONENT;
  }
  // Going through UINT before widening keeps both rates from turning negative in 64 bits.
  std::int64_t target = static_cast<UINT>(record.Bitrate);
  std::int64_t peak = static_cast<UINT>(record.MaxBitrate);
  // Changes target and peak in place, so it must run before either is set; the buffer size below
  // also uses the lowered target.
  LimitBitrates(caps.get(), L"MaxBitrate", target, peak);
  if (!Put(L"TargetBitrate", target)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_TARGET_BITRATE %I64d) failed", static_cast<INT64>(target));
    return TESK_E_AMF_COMPONENT;
  }
  if (record.RateControlMode == 1 && !Put(L"PeakBitrate", peak)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_PEAK_BITRATE %I64d) failed", static_cast<INT64>(peak));
    return TESK_E_AMF_COMPONENT;
  }
  // Constant QP: I, P and B pictures all get the same value from the record.
  if (record.RateControlMode == 2) {
    const INT64 qp = record.ConstantQP;
    if (!Put(L"QPI", qp)) {
      log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_QP_I %I64d) failed", qp);
      return TESK_E_AMF_COMPONENT;
    }
    if (!Put(L"QPP", qp)) {
      log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_QP_P %I64d) failed", qp);
      return TESK_E_AMF_COMPONENT;
    }
    if (!Put(L"QPB", qp)) {
      log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_QP_B %I64d) failed", qp);
      return TESK_E_AMF_COMPONENT;
    }
  }
  // A buffer as large as the target bitrate holds one second of stream: 8000000 bits for a target
  // of 8000000 bits per second.
  if (!Put(L"VBVBufferSize", target)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_VBV_BUFFER_SIZE %I64d) failed", static_cast<INT64>(target));
    return TESK_E_AMF_COMPONENT;
  }
  hw::AmfVariant bFrames;
  // Missing capabilities, an unreadable value and a plain no all end in the else branch, which
  // logs and carries on; B pictures are not a condition for encoding.
  if (caps && caps->GetProperty(L"BFrames", &bFrames) == hw::kAmfOk && bFrames.ToBool()) {
    (void)PutBool(L"BReferenceEnable", true);  // optional: without it B pictures stay unreferenced
    if (!Put(L"BPicturesPattern", 2)) {
      log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_B_PIC_PATTERN %d) failed", 2);
      return TESK_E_AMF_COMPONENT;
    }
    if (!Put(L"MaxConsecutiveBPictures", 3)) {
      log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_MAX_CONSECUTIVE_BPICTURES %d) failed", 3);
      return TESK_E_AMF_COMPONENT;
    }
  } else {
    log_.Info(L"B frame is not supported.");
  }
  // A GopNum of 0 means the record sets no interval, and an IDR picture is then asked for every 15
  // frames.
  const int idrPeriod = record.GopNum ? record.GopNum : 15;
  if (!Put(L"IDRPeriod", idrPeriod)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_IDR_PERIOD %d) failed", idrPeriod);
    return TESK_E_AMF_COMPONENT;
  }
  // Baseline has no CABAC, so profile 2 gets the CAVLC value 2 even when bUseCavlc is not set.
  const int cabac = record.bUseCavlc || record.Profile == 2 ? 2 : 1;
  if (!Put(L"CABACEnable", cabac)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_CABAC_ENABLE %d) failed", cabac);
    return TESK_E_AMF_COMPONENT;
  }
  return S_OK;
}

HRESULT CVCEAvcEncoder::SetColorProperties(const TeskAvcEncodeParam& record) {
  // Source values already replaced by the record's where it asks for that; a colour value still at
  // -1 was given by neither.
  ColourInputs colour = SourceColour(ColourFields(record));
  // An 8-bit H.264 stream cannot carry BT.2020.
  if (colour.primaries == 9) colour.primaries = colour.transfer = colour.matrix = 1;
  // Not signalled: unspecified, as the other back ends write it.
  if (colour.primaries < 0) colour.primaries = 2;
  if (colour.transfer < 0) colour.transfer = 2;
  if (colour.matrix < 0) colour.matrix = 2;
  if (!PutBool(L"FullRangeColor", colour.fullRange != 0)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_FULL_RANGE_COLOR %d) failed", colour.fullRange);
    return TESK_E_AMF_COMPONENT;
  }
  // -1 (unknown) for primaries the table does not name.
  const INT profile = ColourProfile(colour.primaries, colour.fullRange);
  // Input and output get the same values here and below, so the component is not told of any
  // colour difference between the two. Limited-range primaries 1 give profile 1, full range gives
  // 7.
  if (!Put(L"InColorProfile", profile) || !Put(L"OutColorProfile", profile)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_INPUT_COLOR_PROFILE %d) failed", profile);
    return TESK_E_AMF_COMPONENT;
  }
  if (!Put(L"InColorPrimaries", colour.primaries) || !Put(L"OutColorPrimaries", colour.primaries)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_INPUT_COLOR_PRIMARIES %d) failed", colour.primaries);
    return TESK_E_AMF_COMPONENT;
  }
  if (!Put(L"InColorTransferChar", colour.transfer) || !Put(L"OutColorTransferChar", colour.transfer)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_INPUT_TRANSFER_CHARACTERISTIC %d) failed", colour.transfer);
    return TESK_E_AMF_COMPONENT;
  }
  log_.Info(L"IsRangeFull : %d, ColorPrimaries : %d, TransferCharacteristics : %d, MatrixCoefficients : %d",
            colour.fullRange, colour.primaries, colour.transfer, colour.matrix);
  return S_OK;
}
