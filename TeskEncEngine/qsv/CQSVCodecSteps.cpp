/*
 * Carries out the steps that the codec back ends chain together in Prepare. A back end opens the
 * session, may query the hardware, fills the codec-independent parameters, adds its own fields and
 * extension buffers, and ends with FinishPreparation. The steps share session_, format_ and
 * extBuffers_, so the session must be open before the capability query, and the buffer list must
 * be complete before the last step.
 */
#include "TeskEncEngine/qsv/CQSVBaseEncoder.h"
#include "TeskEncEngine/qsv/QsvParameterRules.h"

HRESULT CQSVBaseEncoder::OpenSession(INT encodeDevice, INT* resultGpu) {
  // A session that failed would only make a later step fail less clearly.
  const mfxStatus session = InitSession(encodeDevice, resultGpu);
  // oneVPL errors are negative and warnings positive, so a session opened with a warning still
  // counts as open.
  if (session >= MFX_ERR_NONE) return S_OK;
  log_.Error(L"MfxSession init failed %d", static_cast<int>(session));
  return TESK_E_QSV_SESSION;
}

HRESULT CQSVBaseEncoder::CheckCodecCapability(const wchar_t* logText, mfxU32 codecId, mfxU16 basicProfile,
                                              std::initializer_list<FeatureQuery> features) {
  log_.Info(L"%s", logText);
  platform::hw::VplEncode encoder(*session_);
  mfxVideoParam basic = BasicParameters(codecId, basicProfile);
  // Input and output are the same structure, so any values the runtime corrects land in this local
  // copy and are dropped; only the status is used.
  const mfxStatus status = encoder.Query(&basic, &basic);
  if (status < MFX_ERR_NONE) {
    log_.Error(L"QSV basic param is not supported %d", static_cast<int>(status));
    return TESK_E_QSV_UNSUPPORTED;
  }
  // These queries do not affect the return value: a missing feature does not fail the step.
  for (const FeatureQuery& query : features) CheckFeature(encoder, codecId, query.profile, query.feature);
  return S_OK;
}

bool CQSVBaseEncoder::SetCommonParameters(mfxVideoParam& parameters, mfxU32 codecId, INT gopNum, INT encodeQuality) {
  const INT width = format_->GetWidth();
  const INT height = format_->GetHeight();
  // 0xFFE0 (65504) is the largest multiple of 32 that fits 16 bits; 65505 rounded up to 32 would
  // be 65536 and wrap to 0.
  if (width <= 0 || height <= 0 || width > 0xFFE0 || height > 0xFFE0) return false;
  // Everything set earlier is wiped here, so callers fill in profile, format and rate control
  // afterwards.
  parameters = mfxVideoParam{};
  parameters.IOPattern = MFX_IOPATTERN_IN_SYSTEM_MEMORY;
  mfxInfoMFX& mfx = parameters.mfx;
  mfx.CodecId = codecId;
  mfx.NumThread = 0;
  mfx.EncodedOrder = 0;
  // In mfxInfoMFX the GOP fields and the JPEG fields occupy the same union, so JPEG must stop
  // before them.
  if (codecId == MFX_CODEC_JPEG) return true;
  // A GOP length outside 1 to 65535 becomes 15, for example 0 or 70000.
  mfx.GopPicSize = static_cast<mfxU16>(gopNum > 0 && gopNum <= 0xFFFF ? gopNum : 15);
  // A distance of 3 leaves room for two B frames between reference frames.
  mfx.GopRefDist = 3;
  mfx.GopOptFlag = MFX_GOP_CLOSED;
  mfx.IdrInterval = 1;
  mfx.TargetUsage = QsvTargetUsage(encodeQuality);
  return true;
}

void CQSVBaseEncoder::AppendCodingOption(INT rateControlMode) {
  codingOption_ = mfxExtCodingOption{};
  codingOption_.Header.BufferId = MFX_EXTBUFF_CODING_OPTION;
  codingOption_.Header.BufferSz = sizeof(codingOption_);
  // Mode 2 is constant QP, which has no target rate for an HRD buffer model to conform to.
  const mfxU16 hrd = rateControlMode == 2 ? MFX_CODINGOPTION_OFF : MFX_CODINGOPTION_ON;
  codingOption_.NalHrdConformance = hrd;
  codingOption_.VuiNalHrdParameters = hrd;
  // The list holds a pointer into this object, so codingOption_ has to outlive the list's use.
  extBuffers_.push_back(&codingOption_.Header);
}

void CQSVBaseEncoder::LogVideoInfo(const wchar_t* formatName, bool withRate, INT bitrate, INT constantQp) {
  const UINT64 display = format_->GetDisplayAspectRatio();
  const UINT64 rate = format_->GetFrameRate();
  // A zero denominator logs as 0.00 instead of dividing; 30000 over 1001 logs as 29.97.
  const double frameRate = RovaPairSecond(rate) ? static_cast<double>(RovaPairFirst(rate)) / RovaPairSecond(rate) : 0.0;
  const wchar_t* fieldOrder = QsvFieldOrderName(format_->GetFieldOrder());
  if (withRate)
    log_.Info(
        L"video info - format %s, width %d, height %d, field order %s, dar(%d, %d), frame rate %.02f, bitrate %d, "
        L"CQP %d",
        formatName, format_->GetWidth(), format_->GetHeight(), fieldOrder, RovaPairFirst(display),
        RovaPairSecond(display), frameRate, bitrate, constantQp);
  else
    log_.Info(L"video info - format %s, width %d, height %d, field order %s, dar(%d, %d), frame rate %.02f", formatName,
              format_->GetWidth(), format_->GetHeight(), fieldOrder, RovaPairFirst(display), RovaPairSecond(display),
              frameRate);
}

HRESULT CQSVBaseEncoder::FinishPreparation(mfxVideoParam& parameters) {
  // ExtParam points into the vector's own storage; a later push_back could move it and leave the
  // pointer dangling.
  parameters.ExtParam = extBuffers_.empty() ? nullptr : extBuffers_.data();
  parameters.NumExtParam = static_cast<mfxU16>(extBuffers_.size());
  const HRESULT hr = CheckImplementations(parameters.mfx.CodecId, parameters.mfx.CodecProfile);
  if (FAILED(hr)) return hr;
  const mfxStatus buffered = PrepareBuffer(parameters);
  // This status is itself negative, so it has to be tested before the general error check to keep
  // its own result code.
  if (buffered == MFX_ERR_INCOMPATIBLE_VIDEO_PARAM) return TESK_E_VIDEO_PARAMETER;
  if (buffered < MFX_ERR_NONE) return TESK_E_INVALID_PARAMETER;
  return S_OK;
}
