/*
 * Turns a TeskAv1EncodeParam into Quick Sync AV1 encoder parameters. Prepare opens the session,
 * checks that the device can encode AV1, fills the codec, frame and rate control fields, adds the
 * extension buffers and leaves the rest to FinishPreparation of the base class. Each step returns
 * early on failure, so later ones can rely on an open session and a capable device.
 */
#include "TeskEncEngine/qsv/CQSVAv1Encoder.h"

#include "TeskEncEngine/qsv/QsvParameterRules.h"
#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"

namespace {

// Levels are written as ten times their number, with tens from 2 to 6 and units from 0 to 3: 53
// passes, 54 and 64 do not.
bool Av1Level(INT level) { return level >= 20 && level <= 63 && level % 10 <= 3; }

}  // namespace

HRESULT CQSVAv1Encoder::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                       TeskAv1EncodeParam* record) {
  return CreateVideoBackEndInstance<CQSVAv1Encoder>(out, logger, format, record);
}

HRESULT CQSVAv1Encoder::Prepare(TeskAv1EncodeParam& record) {
  HRESULT hr = OpenSession(record.EncodeDevice, &record.UsedEncodeDevice);
  if (FAILED(hr)) return hr;
  hr = CheckCodecCapability(
      L"check QSV AV1 capability", MFX_CODEC_AV1, MFX_PROFILE_AV1_MAIN,
      {{MFX_PROFILE_AV1_MAIN, 0}, {MFX_PROFILE_AV1_MAIN, 1}, {MFX_PROFILE_AV1_MAIN, 2}, {MFX_PROFILE_AV1_MAIN, 3}});
  if (FAILED(hr)) return hr;

  mfxVideoParam parameters{};
  if (!SetCommonParameters(parameters, MFX_CODEC_AV1, record.GopNum, record.EncodeQuality)) {
    log_.Error(L"PrepareAv1EncodeParam() failed %d", static_cast<int>(MFX_ERR_INVALID_VIDEO_PARAM));
    return TESK_E_INVALID_PARAMETER;
  }
  mfxInfoMFX& mfx = parameters.mfx;
  const wchar_t* profileName = L"Main";
  mfx.CodecProfile = MFX_PROFILE_AV1_MAIN;
  // 8 selects High and 9 selects Pro; any other value stays at Main.
  if (record.Profile == 8) {
    mfx.CodecProfile = MFX_PROFILE_AV1_HIGH;
    profileName = L"High";
  } else if (record.Profile == 9) {
    mfx.CodecProfile = MFX_PROFILE_AV1_PRO;
    profileName = L"Pro";
  }
  mfx.FrameInfo.FourCC = record.BitDepth == 10 ? MFX_FOURCC_P010 : MFX_FOURCC_NV12;
  mfx.FrameInfo.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
  // A level outside the set is not written, so the field keeps what it held before.
  if (Av1Level(record.Level)) mfx.CodecLevel = static_cast<mfxU16>(record.Level);
  // Counts that do not fit 16 bits become 0 instead of wrapping, as 65537 would to 1. With 0 the
  // encoder chooses the partitioning itself.
  mfx.NumSlice = static_cast<mfxU16>(record.SliceNum > 0 && record.SliceNum <= 0xFFFF ? record.SliceNum : 0);
  SetFrameInfo(mfx.FrameInfo, mfx.CodecId, mfx.CodecProfile, record.BitDepth);
  SetQsvRateControl(mfx, {record.RateControlMode, record.Bitrate, record.MaxBitrate, record.ConstantQP, 1500, 6000});
  log_.Info(L"profile and level : %s @ %.1f", profileName, mfx.CodecLevel / 10.0);
  LogVideoInfo(L"AV1", true, record.Bitrate, record.ConstantQP);

  // Emptied first, so that preparing again does not add to the buffers of an earlier run.
  extBuffers_.clear();
  AppendCodingOption(record.RateControlMode);
  // Needs UsedEncodeDevice, which was handed to OpenSession to fill, so it cannot move ahead of
  // that call.
  SetVideoSignal(record.UsedEncodeDevice, record.bConvertVideoRange, record.VideoRangeFull,
                 record.bConvertColorDescription, record.ColorPrimaries, record.TransferCharacteristics,
                 record.MatrixCoefficients);
  return FinishPreparation(parameters);
}

void CQSVAv1Encoder::GetAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW,
                                    mfxU16* ratioH) {
  QsvTableAspectRatio(width, height, displayX, displayY, ratioW, ratioH);
}
