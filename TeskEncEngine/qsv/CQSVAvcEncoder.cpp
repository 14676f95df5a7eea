/*
 * Turns a TeskAvcEncodeParam into Quick Sync H.264 encoder parameters. Prepare opens the session,
 * checks the device, has PrepareAvcEncodeParam fill the codec, GOP, frame and rate control fields,
 * then adds the extension buffers and ends in FinishPreparation of the base class. Library
 * statuses are translated into engine codes in Prepare, so callers see only an HRESULT.
 */
#include "TeskEncEngine/qsv/CQSVAvcEncoder.h"

#include "TeskEncEngine/qsv/QsvParameterRules.h"
#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"

namespace {

// Ten times the level number, so 41 is level 4.1; 9 is Quick Sync's value for level 1b.
constexpr INT kAvcLevels[] = {9, 10, 11, 12, 13, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 52, 60, 61, 62};

}  // namespace

HRESULT CQSVAvcEncoder::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                       TeskAvcEncodeParam* record) {
  return CreateVideoBackEndInstance<CQSVAvcEncoder>(out, logger, format, record);
}

mfxStatus CQSVAvcEncoder::PrepareAvcEncodeParam(const TeskAvcEncodeParam& record, mfxVideoParam& parameters) {
  if (!SetCommonParameters(parameters, MFX_CODEC_AVC, record.GopNum, record.EncodeQuality))
    return MFX_ERR_INVALID_VIDEO_PARAM;
  mfxInfoMFX& mfx = parameters.mfx;
  const wchar_t* profileName = L"High";
  mfx.CodecProfile = MFX_PROFILE_AVC_HIGH;
  // 2 selects Baseline and 3 selects Main; any other value stays at High.
  if (record.Profile == 2) {
    mfx.CodecProfile = MFX_PROFILE_AVC_BASELINE;
    profileName = L"Baseline";
  } else if (record.Profile == 3) {
    mfx.CodecProfile = MFX_PROFILE_AVC_MAIN;
    profileName = L"Main";
  }
  // A level missing from the table matches nothing and leaves CodecLevel untouched.
  for (INT level : kAvcLevels)
    if (record.Level == level) mfx.CodecLevel = static_cast<mfxU16>(level);
  // The distance between reference frames: 1 means no B-frames, which Baseline does not allow, and
  // 3 allows two between references. It reads CodecProfile, so the profile must be settled first.
  mfx.GopRefDist = mfx.CodecProfile == MFX_PROFILE_AVC_BASELINE ? 1 : 3;
  // For H.264, 0 makes every I-frame an IDR frame, so decoding can start at each of them.
  mfx.IdrInterval = 0;
  // A count below 1 or above 65535 becomes 0, which leaves the slicing to the encoder, since the
  // cast alone would wrap it.
  mfx.NumSlice = static_cast<mfxU16>(record.SliceNum > 0 && record.SliceNum <= 0xFFFF ? record.SliceNum : 0);
  mfxFrameInfo& info = mfx.FrameInfo;
  info.FourCC = MFX_FOURCC_NV12;
  info.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
  SetFrameInfo(info, mfx.CodecId, mfx.CodecProfile, record.BitDepth);
  SetQsvRateControl(mfx, {record.RateControlMode, record.Bitrate, record.MaxBitrate, record.ConstantQP, 2000, 8000});
  log_.Info(L"profile and level : %s @ %.1f", profileName, mfx.CodecLevel / 10.0);
  LogVideoInfo(L"H.264", true, record.Bitrate, record.ConstantQP);
  return MFX_ERR_NONE;
}

HRESULT CQSVAvcEncoder::Prepare(TeskAvcEncodeParam& record) {
  const mfxStatus session = InitSession(record.EncodeDevice, &record.UsedEncodeDevice);
  // Negative statuses are errors and positive ones are warnings, so a session that opened with a
  // warning goes on.
  if (session < MFX_ERR_NONE) {
    if (session == MFX_ERR_UNSUPPORTED) {
      log_.Error(L"MfxSession init failed %d. unsupported", static_cast<int>(session));
      return TESK_E_QSV_UNSUPPORTED;
    }
    log_.Error(L"MfxSession init failed %d", static_cast<int>(session));
    return TESK_E_QSV_SESSION;
  }
  const HRESULT hr = CheckCodecCapability(L"check QSV H.264 capability", MFX_CODEC_AVC, MFX_PROFILE_AVC_MAIN,
                                          {{MFX_PROFILE_AVC_MAIN, 0}, {MFX_PROFILE_AVC_MAIN, 1}});
  if (FAILED(hr)) return hr;

  mfxVideoParam parameters{};
  const mfxStatus prepared = PrepareAvcEncodeParam(record, parameters);
  if (prepared < MFX_ERR_NONE) {
    log_.Error(L"PrepareAvcEncodeParam() failed %d", static_cast<int>(prepared));
    return TESK_E_INVALID_PARAMETER;
  }

  extBuffers_.clear();
  AppendCodingOption(record.RateControlMode);
  // Baseline has no CABAC, so profile 2 turns CAVLC on whatever bUseCavlc says. Otherwise the flag
  // decides, and OFF means CABAC. This has to be set before FinishPreparation takes the
  // parameters.
  codingOption_.CAVLC = record.bUseCavlc || record.Profile == 2 ? MFX_CODINGOPTION_ON : MFX_CODINGOPTION_OFF;
  SetVideoSignal(record.UsedEncodeDevice, record.bConvertVideoRange, record.VideoRangeFull,
                 record.bConvertColorDescription, record.ColorPrimaries, record.TransferCharacteristics,
                 record.MatrixCoefficients);
  return FinishPreparation(parameters);
}

void CQSVAvcEncoder::GetAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW,
                                    mfxU16* ratioH) {
  QsvTableAspectRatio(width, height, displayX, displayY, ratioW, ratioH);
}
