#include "TeskEncEngine/qsv/CQSVAvcEncoder.h"

#include "TeskEncEngine/qsv/QsvParameterRules.h"
#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"

namespace {

constexpr INT kAvcLevels[] = {9, 10, 11, 12, 13, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 52, 60, 61, 62};

const wchar_t* FieldOrderName(INT fieldOrder) {
  switch (fieldOrder) {
    case 0:
      return L"TFF";
    case 1:
      return L"BFF";
    case 2:
      return L"Progressive";
    default:
      return L"unknown";
  }
}

}  // namespace

HRESULT CQSVAvcEncoder::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                       TeskAvcEncodeParam* record) {
  return CreateVideoBackEndInstance<CQSVAvcEncoder>(out, logger, format, record);
}

CQSVAvcEncoder::~CQSVAvcEncoder() { Close(); }

HRESULT CQSVAvcEncoder::Init(TeskAvcEncodeParam* record) {
  log_.Info(L"CQSVAvcEncoder::Init()");
  HRESULT hr = InitBase();
  if (SUCCEEDED(hr)) hr = format_ ? Prepare(*record) : TESK_E_INVALID_PARAMETER;
  if (FAILED(hr)) Close();
  return hr;
}

HRESULT CQSVAvcEncoder::Reopen() {
  std::unique_ptr<TeskAvcEncodeParam> taken = std::move(kept_);
  if (!taken) return TESK_E_INVALID_PARAMETER;
  const HRESULT closed = Close();
  if (FAILED(closed)) return closed;
  return Init(taken.get());
}

HRESULT CQSVAvcEncoder::CheckCapability() {
  log_.Info(L"check QSV H.264 capability");
  platform::hw::VplEncode encoder(*session_);
  mfxVideoParam basic = BasicParameters(MFX_CODEC_AVC, MFX_PROFILE_AVC_MAIN);
  const mfxStatus status = encoder.Query(&basic, &basic);
  if (status < MFX_ERR_NONE) {
    log_.Error(L"QSV basic param is not supported %d", static_cast<int>(status));
    return TESK_E_QSV_UNSUPPORTED;
  }
  CheckFeature(encoder, MFX_CODEC_AVC, MFX_PROFILE_AVC_MAIN, 0);
  CheckFeature(encoder, MFX_CODEC_AVC, MFX_PROFILE_AVC_MAIN, 1);
  return S_OK;
}

mfxStatus CQSVAvcEncoder::PrepareAvcEncodeParam(const TeskAvcEncodeParam& record, mfxVideoParam& parameters) {
  const INT width = format_->GetWidth();
  const INT height = format_->GetHeight();
  if (width <= 0 || height <= 0 || width > 0xFFF0 || height > 0xFFE0) return MFX_ERR_INVALID_VIDEO_PARAM;
  parameters = mfxVideoParam{};
  parameters.IOPattern = MFX_IOPATTERN_IN_SYSTEM_MEMORY;
  mfxInfoMFX& mfx = parameters.mfx;
  mfx.NumThread = 0;
  mfx.EncodedOrder = 0;
  mfx.CodecId = MFX_CODEC_AVC;
  const wchar_t* profileName = L"High";
  mfx.CodecProfile = MFX_PROFILE_AVC_HIGH;
  if (record.Profile == 2) {
    mfx.CodecProfile = MFX_PROFILE_AVC_BASELINE;
    profileName = L"Baseline";
  } else if (record.Profile == 3) {
    mfx.CodecProfile = MFX_PROFILE_AVC_MAIN;
    profileName = L"Main";
  }
  for (INT level : kAvcLevels)
    if (record.Level == level) mfx.CodecLevel = static_cast<mfxU16>(level);
  mfx.GopPicSize = static_cast<mfxU16>(record.GopNum > 0 && record.GopNum <= 0xFFFF ? record.GopNum : 15);
  mfx.GopRefDist = mfx.CodecProfile == MFX_PROFILE_AVC_BASELINE ? 1 : 3;
  mfx.GopOptFlag = MFX_GOP_CLOSED;
  mfx.IdrInterval = 0;
  mfx.NumSlice = static_cast<mfxU16>(record.SliceNum > 0 && record.SliceNum <= 0xFFFF ? record.SliceNum : 0);
  mfx.TargetUsage = QsvTargetUsage(record.EncodeQuality);
  mfxFrameInfo& info = mfx.FrameInfo;
  info.FourCC = MFX_FOURCC_NV12;
  info.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
  SetFrameInfo(info, mfx.CodecId, mfx.CodecProfile, record.BitDepth);
  SetQsvRateControl(mfx, {record.RateControlMode, record.Bitrate, record.MaxBitrate, record.ConstantQP, 2000, 8000});
  log_.Info(L"profile and level : %s @ %.1f", profileName, mfx.CodecLevel / 10.0);
  const UINT64 display = format_->GetDisplayAspectRatio();
  const UINT64 rate = format_->GetFrameRate();
  const double frameRate = RovaPairSecond(rate) ? static_cast<double>(RovaPairFirst(rate)) / RovaPairSecond(rate) : 0.0;
  log_.Info(
      L"video info - format %s, width %d, height %d, field order %s, dar(%d, %d), frame rate %.02f, bitrate %d, "
      L"CQP %d",
      L"H.264", width, height, FieldOrderName(format_->GetFieldOrder()), RovaPairFirst(display),
      RovaPairSecond(display), frameRate, record.Bitrate, record.ConstantQP);
  return MFX_ERR_NONE;
}

HRESULT CQSVAvcEncoder::Prepare(TeskAvcEncodeParam& record) {
  const mfxStatus session = InitSession(record.EncodeDevice, &record.UsedEncodeDevice);
  if (session < MFX_ERR_NONE) {
    if (session == MFX_ERR_UNSUPPORTED) {
      log_.Error(L"MfxSession init failed %d. unsupported", static_cast<int>(session));
      return TESK_E_QSV_UNSUPPORTED;
    }
    log_.Error(L"MfxSession init failed %d", static_cast<int>(session));
    return TESK_E_QSV_SESSION;
  }
  HRESULT hr = CheckCapability();
  if (FAILED(hr)) return hr;

  mfxVideoParam parameters{};
  const mfxStatus prepared = PrepareAvcEncodeParam(record, parameters);
  if (prepared < MFX_ERR_NONE) {
    log_.Error(L"PrepareAvcEncodeParam() failed %d", static_cast<int>(prepared));
    return TESK_E_INVALID_PARAMETER;
  }

  extBuffers_.clear();
  codingOption_ = mfxExtCodingOption{};
  codingOption_.Header.BufferId = MFX_EXTBUFF_CODING_OPTION;
  codingOption_.Header.BufferSz = sizeof(codingOption_);
  const mfxU16 hrd = record.RateControlMode == 2 ? MFX_CODINGOPTION_OFF : MFX_CODINGOPTION_ON;
  codingOption_.NalHrdConformance = hrd;
  codingOption_.VuiNalHrdParameters = hrd;
  codingOption_.CAVLC = record.bUseCavlc || record.Profile == 2 ? MFX_CODINGOPTION_ON : MFX_CODINGOPTION_OFF;
  extBuffers_.push_back(&codingOption_.Header);
  SetVideoSignal(record.UsedEncodeDevice, record.bConvertVideoRange, record.VideoRangeFull,
                 record.bConvertColorDescription, record.ColorPrimaries, record.TransferCharacteristics,
                 record.MatrixCoefficients);
  parameters.ExtParam = extBuffers_.data();
  parameters.NumExtParam = static_cast<mfxU16>(extBuffers_.size());

  hr = CheckImplementations(parameters.mfx.CodecId, parameters.mfx.CodecProfile);
  if (FAILED(hr)) return hr;
  const mfxStatus buffered = PrepareBuffer(parameters);
  if (buffered == MFX_ERR_INCOMPATIBLE_VIDEO_PARAM) return TESK_E_VIDEO_PARAMETER;
  if (buffered < MFX_ERR_NONE) return TESK_E_INVALID_PARAMETER;
  kept_ = std::make_unique<TeskAvcEncodeParam>(record);
  return S_OK;
}

void CQSVAvcEncoder::GetAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW,
                                    mfxU16* ratioH) {
  QsvTableAspectRatio(width, height, displayX, displayY, ratioW, ratioH);
}

void CQSVAvcEncoder::GetColorDescriptionOverride(INT* primaries, INT* transfer, INT* matrix, INT* fullRange) {
  if (!kept_) return;
  if (kept_->bConvertColorDescription) {
    *primaries = kept_->ColorPrimaries;
    *transfer = kept_->TransferCharacteristics;
    *matrix = kept_->MatrixCoefficients;
  }
  if (kept_->bConvertVideoRange) *fullRange = kept_->VideoRangeFull;
}
