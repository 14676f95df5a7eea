/*
 * Translates a VP9 settings record into Quick Sync encoder parameters. The record's profile
 * decides codec profile, pixel format and bit depth together, and the frame info and rate control
 * are built on that choice. One extension buffer, kept as a member because the parameters only
 * point to it, carries the picture size.
 */
#include "TeskEncEngine/qsv/CQSVVp9Encoder.h"

#include "TeskEncEngine/qsv/QsvParameterRules.h"
#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"

HRESULT CQSVVp9Encoder::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                       TeskVp9EncodeParam* record) {
  return CreateVideoBackEndInstance<CQSVVp9Encoder>(out, logger, format, record);
}

HRESULT CQSVVp9Encoder::Prepare(TeskVp9EncodeParam& record) {
  const HRESULT hr = OpenSession(record.EncodeDevice, &record.UsedEncodeDevice);
  if (FAILED(hr)) return hr;

  mfxVideoParam parameters{};
  if (!SetCommonParameters(parameters, MFX_CODEC_VP9, record.GopNum, record.EncodeQuality)) {
    log_.Error(L"PrepareVp9EncodeParam() failed %d", static_cast<int>(MFX_ERR_INVALID_VIDEO_PARAM));
    return TESK_E_INVALID_PARAMETER;
  }
  mfxInfoMFX& mfx = parameters.mfx;
  mfxFrameInfo& info = mfx.FrameInfo;
  INT bitDepth = 8;
  // Profiles 12 and 13 are the 10-bit ones and 11 is 8-bit 4:4:4; bitDepth must agree with the
  // FourCC. The default serves 10 and any unknown number.
  switch (record.Profile) {
    case 11:
      mfx.CodecProfile = MFX_PROFILE_VP9_1;
      info.FourCC = MFX_FOURCC_AYUV;
      info.ChromaFormat = MFX_CHROMAFORMAT_YUV444;
      break;
    case 12:
      mfx.CodecProfile = MFX_PROFILE_VP9_2;
      info.FourCC = MFX_FOURCC_P010;
      info.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
      bitDepth = 10;
      break;
    case 13:
      mfx.CodecProfile = MFX_PROFILE_VP9_3;
      info.FourCC = MFX_FOURCC_Y410;
      info.ChromaFormat = MFX_CHROMAFORMAT_YUV444;
      bitDepth = 10;
      break;
    default:
      mfx.CodecProfile = MFX_PROFILE_VP9_0;
      info.FourCC = MFX_FOURCC_NV12;
      info.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
      break;
  }
  // Comes before the rate control, which chooses between 4000 and 16000 kbps by CropH when the
  // bitrate is below 1000 bits per second.
  SetFrameInfo(info, mfx.CodecId, mfx.CodecProfile, bitDepth);
  SetQsvRateControl(mfx, {record.RateControlMode, record.Bitrate, record.MaxBitrate, record.ConstantQP, 4000, 16000});
  LogVideoInfo(L"VP9", true, record.Bitrate, record.ConstantQP);

  extBuffers_.clear();
  vp9Param_ = mfxExtVP9Param{};
  vp9Param_.Header.BufferId = MFX_EXTBUFF_VP9_PARAM;
  vp9Param_.Header.BufferSz = sizeof(vp9Param_);
  // The size comes from the format and not from FrameInfo, whose dimensions may be aligned: a
  // height of 1080 stays 1080.
  vp9Param_.FrameWidth = static_cast<mfxU16>(format_->GetWidth());
  vp9Param_.FrameHeight = static_cast<mfxU16>(format_->GetHeight());
  // With IVF headers on, container bytes would be mixed into the frames passed to the multiplexer.
  vp9Param_.WriteIVFHeaders = MFX_CODINGOPTION_OFF;
  extBuffers_.push_back(&vp9Param_.Header);
  return FinishPreparation(parameters);
}

void CQSVVp9Encoder::GetAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW,
                                    mfxU16* ratioH) {
  QsvReducedAspectRatio(width, height, displayX, displayY, ratioW, ratioH);
}
