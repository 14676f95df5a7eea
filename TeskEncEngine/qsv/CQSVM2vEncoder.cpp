/*
 * Translates an MPEG-2 settings record into Quick Sync encoder parameters. Prepare follows the
 * common steps, then replaces the generic buffer size from SetQsvRateControl with the one
 * belonging to the level. The level therefore has to be set before the buffer is computed, and the
 * rate control before the level's size overrides it.
 */
#include "TeskEncEngine/qsv/CQSVM2vEncoder.h"

#include "TeskEncEngine/qsv/QsvParameterRules.h"
#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"

namespace {

const wchar_t* LevelName(mfxU16 level) {
  switch (level) {
    case MFX_LEVEL_MPEG2_HIGH:
      return L"HL";
    case MFX_LEVEL_MPEG2_HIGH1440:
      return L"H-14";
    case MFX_LEVEL_MPEG2_MAIN:
      return L"ML";
    case MFX_LEVEL_MPEG2_LOW:
      return L"LL";
    default:
      return L"Unknown";
  }
}

// The level's video buffer in kilobytes.
mfxU32 LevelBufferKb(mfxU16 level) {
  if (level == MFX_LEVEL_MPEG2_HIGH) return 1194;
  if (level == MFX_LEVEL_MPEG2_HIGH1440) return 896;
  // Main and Low share this size, and so does a level left at 0.
  return 224;
}

}  // namespace

HRESULT CQSVM2vEncoder::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                       TeskM2vEncodeParam* record) {
  return CreateVideoBackEndInstance<CQSVM2vEncoder>(out, logger, format, record);
}

HRESULT CQSVM2vEncoder::Prepare(TeskM2vEncodeParam& record) {
  HRESULT hr = OpenSession(record.EncodeDevice, &record.UsedEncodeDevice);
  if (FAILED(hr)) return hr;
  hr = CheckCodecCapability(L"check QSV MPEG2 video capability", MFX_CODEC_MPEG2, MFX_PROFILE_MPEG2_MAIN,
                            {{MFX_PROFILE_MPEG2_MAIN, 0}, {MFX_PROFILE_MPEG2_MAIN, 1}});
  if (FAILED(hr)) return hr;

  mfxVideoParam parameters{};
  if (!SetCommonParameters(parameters, MFX_CODEC_MPEG2, record.GopNum, record.EncodeQuality)) {
    log_.Error(L"PrepareM2vEncodeParam() failed %d", static_cast<int>(MFX_ERR_INVALID_VIDEO_PARAM));
    return TESK_E_INVALID_PARAMETER;
  }
  mfxInfoMFX& mfx = parameters.mfx;
  mfx.CodecProfile = MFX_PROFILE_MPEG2_MAIN;
  mfx.FrameInfo.FourCC = MFX_FOURCC_NV12;
  mfx.FrameInfo.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
  // These four numbers are oneVPL's constants for High, High 1440, Main and Low. Any other value
  // leaves the level at 0, which is logged as Unknown.
  if (record.Level == 4 || record.Level == 6 || record.Level == 8 || record.Level == 10)
    mfx.CodecLevel = static_cast<mfxU16>(record.Level);
  SetFrameInfo(mfx.FrameInfo, mfx.CodecId, mfx.CodecProfile, record.BitDepth);
  SetQsvRateControl(mfx, {record.RateControlMode, record.Bitrate, record.MaxBitrate, record.ConstantQP, 4000, 16000});
  // Constant QP must skip this block: its BRCParamMultiplier is still 0, which would divide by
  // zero, and InitialDelayInKB shares its storage with QPI. In the other modes the multiplier is
  // at least 1. High level with multiplier 1 gives a buffer of 1194 and an initial delay of 597.
  if (record.RateControlMode != 2) {
    mfx.BufferSizeInKB = static_cast<mfxU16>(LevelBufferKb(mfx.CodecLevel) / mfx.BRCParamMultiplier);
    mfx.InitialDelayInKB = static_cast<mfxU16>(mfx.BufferSizeInKB / 2);
  }
  log_.Info(L"profile and level : %s@%s", L"MP", LevelName(mfx.CodecLevel));
  LogVideoInfo(L"MPEG2", true, record.Bitrate, record.ConstantQP);

  extBuffers_.clear();
  return FinishPreparation(parameters);
}

void CQSVM2vEncoder::GetAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW,
                                    mfxU16* ratioH) {
  QsvReducedAspectRatio(width, height, displayX, displayY, ratioW, ratioH);
}
