/*
 * Translates an HEVC settings record into Quick Sync encoder parameters. Prepare settles profile
 * and bit depth first, because pixel format, frame info and the logged name all follow from them.
 * It then fills the frame info, derives the rate control from it, and collects the extension
 * buffers that FinishPreparation attaches. The size buffer is a member because the parameters keep
 * only a pointer to it.
 */
#include "TeskEncEngine/qsv/CQSVHevcEncoder.h"

#include "TeskEncEngine/qsv/QsvParameterRules.h"
#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"

namespace {

// Levels are ten times their usual number, so 51 is level 5.1; the values equal oneVPL's own level
// constants.
constexpr INT kHevcLevels[] = {10, 20, 21, 30, 31, 40, 41, 50, 51, 52, 60, 61, 62};

}  // namespace

HRESULT CQSVHevcEncoder::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                        TeskHevcEncodeParam* record) {
  return CreateVideoBackEndInstance<CQSVHevcEncoder>(out, logger, format, record);
}

HRESULT CQSVHevcEncoder::Prepare(TeskHevcEncodeParam& record) {
  HRESULT hr = OpenSession(record.EncodeDevice, &record.UsedEncodeDevice);
  if (FAILED(hr)) return hr;
  hr = CheckCodecCapability(L"check QSV HEVC capability", MFX_CODEC_HEVC, MFX_PROFILE_HEVC_MAIN,
                            {{MFX_PROFILE_HEVC_MAIN, 0},
                             {MFX_PROFILE_HEVC_MAIN, 1},
                             {MFX_PROFILE_HEVC_MAIN10, 2},
                             {MFX_PROFILE_HEVC_REXT, 3}});
  if (FAILED(hr)) return hr;
  // Profile 6 is Main 10 and 14 is Main 4:2:2 10, as the mapping further down shows.
  if ((record.Profile == 6 || record.Profile == 14) && record.BitDepth != 10) {
    log_.Error(L"Change the bit depth to 10bit because Main 10 is selected for the profile");
    record.BitDepth = 10;
  }
  // The fallback to Main 10 needs no new depth check, since the step above has already forced 10
  // bits for profile 14.
  if (record.Profile == 14 && !tenBit422Supported_) {
    log_.Error(L"Change the profile to Main 10 because Main 4:2:2 10 is not supported");
    record.Profile = 6;
  }

  mfxVideoParam parameters{};
  if (!SetCommonParameters(parameters, MFX_CODEC_HEVC, record.GopNum, record.EncodeQuality)) {
    log_.Error(L"PrepareHevcEncodeParam() failed %d", static_cast<int>(MFX_ERR_INVALID_VIDEO_PARAM));
    return TESK_E_INVALID_PARAMETER;
  }
  mfxInfoMFX& mfx = parameters.mfx;
  const wchar_t* profileName = L"Main";
  mfx.CodecProfile = MFX_PROFILE_HEVC_MAIN;
  mfx.FrameInfo.FourCC = MFX_FOURCC_NV12;
  mfx.FrameInfo.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
  // Profile, FourCC and chroma format have to change together: P010 carries 10-bit 4:2:0 and Y210
  // 10-bit 4:2:2. Any other profile number keeps the 8-bit NV12 set above.
  if (record.Profile == 6) {
    mfx.CodecProfile = MFX_PROFILE_HEVC_MAIN10;
    profileName = L"Main 10";
    mfx.FrameInfo.FourCC = MFX_FOURCC_P010;
  } else if (record.Profile == 14) {
    mfx.CodecProfile = MFX_PROFILE_HEVC_REXT;
    profileName = L"Main 4:2:2 10";
    mfx.FrameInfo.FourCC = MFX_FOURCC_Y210;
    mfx.FrameInfo.ChromaFormat = MFX_CHROMAFORMAT_YUV422;
  }
  // A level not in the list leaves CodecLevel at 0, which lets the runtime choose and is logged as
  // 0.0.
  for (INT level : kHevcLevels)
    if (record.Level == level) mfx.CodecLevel = static_cast<mfxU16>(level);
  // A slice count outside 1 to 65535 becomes 0, which leaves the choice to the runtime.
  mfx.NumSlice = static_cast<mfxU16>(record.SliceNum > 0 && record.SliceNum <= 0xFFFF ? record.SliceNum : 0);
  // Has to run before the rate control, which reads CropH to pick a default: without a usable
  // bitrate, heights up to 576 get 1500 kbps and larger ones 6000.
  SetFrameInfo(mfx.FrameInfo, mfx.CodecId, mfx.CodecProfile, record.BitDepth);
  SetQsvRateControl(mfx, {record.RateControlMode, record.Bitrate, record.MaxBitrate, record.ConstantQP, 1500, 6000});
  log_.Info(L"profile and level : %s @ %.1f", profileName, mfx.CodecLevel / 10.0);
  LogVideoInfo(L"HEVC", true, record.Bitrate, record.ConstantQP);

  extBuffers_.clear();
  AppendCodingOption(record.RateControlMode);
  const mfxFrameInfo& info = mfx.FrameInfo;
  // A remainder of 8 marks a size aligned to 8 but not to 16: 1080 % 16 is 8, so 1920x1080 adds
  // the buffer, while 1280x720 does not.
  if (info.CropW % 16 == 8 || info.CropH % 16 == 8) {
    // The frame is 32-aligned; the true size keeps the stream's conformance window.
    hevcParam_ = mfxExtHEVCParam{};
    hevcParam_.Header.BufferId = MFX_EXTBUFF_HEVC_PARAM;
    hevcParam_.Header.BufferSz = sizeof(hevcParam_);
    hevcParam_.PicWidthInLumaSamples = info.CropW;
    hevcParam_.PicHeightInLumaSamples = info.CropH;
    extBuffers_.push_back(&hevcParam_.Header);
  }
  // Runs after the list is cleared and before FinishPreparation takes its address, so that a
  // buffer added here is included.
  SetVideoSignal(record.UsedEncodeDevice, record.bConvertVideoRange, record.VideoRangeFull,
                 record.bConvertColorDescription, record.ColorPrimaries, record.TransferCharacteristics,
                 record.MatrixCoefficients);
  return FinishPreparation(parameters);
}

void CQSVHevcEncoder::GetAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW,
                                     mfxU16* ratioH) {
  QsvTableAspectRatio(width, height, displayX, displayY, ratioW, ratioH);
}
