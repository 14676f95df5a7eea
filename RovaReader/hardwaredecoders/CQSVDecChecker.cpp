/*
 * Probes Quick Sync support for MPEG-2, H.264 and HEVC without decoding anything. The three public
 * checks differ only in the codec, profile, level and log name they pass to Check, which opens a
 * hardware session, describes an NV12 stream in system memory and lets the decoder's Query judge
 * it.
 */
#include "RovaReader/hardwaredecoders/CQSVDecChecker.h"

HRESULT CQSVDecChecker::CheckMpeg2Decode() {
  return Check(MFX_CODEC_MPEG2, MFX_PROFILE_MPEG2_MAIN, MFX_LEVEL_MPEG2_MAIN, L"MPEG2");
}

HRESULT CQSVDecChecker::CheckH264Decode() {
  return Check(MFX_CODEC_AVC, MFX_PROFILE_AVC_MAIN, MFX_LEVEL_AVC_4, L"H.264");
}

HRESULT CQSVDecChecker::CheckHevcDecode() {
  return Check(MFX_CODEC_HEVC, MFX_PROFILE_HEVC_MAIN, MFX_LEVEL_HEVC_4, L"HEVC");
}

HRESULT CQSVDecChecker::Check(mfxU32 codec, mfxU16 profile, mfxU16 level, const wchar_t* name) {
  platform::hw::VplSession session(platform::hw::CurrentVplFunctions());
  mfxInitParam init{};
  init.Version.Major = 1;
  init.Version.Minor = 0;
  init.Implementation = MFX_IMPL_HARDWARE_ANY;
  mfxStatus status = session.InitEx(init);
  // The plain hardware request is the second and last try before the check fails.
  if (status != MFX_ERR_NONE) {
    init.Implementation = MFX_IMPL_HARDWARE;
    status = session.InitEx(init);
  }
  if (status != MFX_ERR_NONE) {
    log_.Error(L"QSV hardware session create failed : %d", static_cast<INT>(status));
    return E_FAIL;
  }
  platform::hw::VplDecode decoder(session);
  mfxVideoParam parameters{};
  parameters.AsyncDepth = 3;
  parameters.IOPattern = MFX_IOPATTERN_OUT_SYSTEM_MEMORY;
  parameters.mfx.CodecId = codec;
  parameters.mfx.CodecProfile = profile;
  parameters.mfx.CodecLevel = level;
  mfxFrameInfo& frame = parameters.mfx.FrameInfo;
  frame.FourCC = MFX_FOURCC_NV12;
  frame.Width = 1920;
  // The coded height is a multiple of 16, so 1080 rows become 68 * 16 = 1088 and the crop restores
  // 1080.
  frame.Height = 1088;
  frame.CropW = 1920;
  frame.CropH = 1080;
  frame.FrameRateExtN = 30000;
  frame.FrameRateExtD = 1001;
  frame.AspectRatioW = 1;
  frame.AspectRatioH = 1;
  frame.PicStruct = MFX_PICSTRUCT_PROGRESSIVE;
  frame.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
  status = decoder.Query(&parameters, &parameters);
  // Errors are negative; a positive warning, as for corrected parameters, still passes.
  if (status < MFX_ERR_NONE) {
    log_.Error(L"QSV %s decode query failed : %d", name, static_cast<INT>(status));
    return E_FAIL;
  }
  return S_OK;
}
