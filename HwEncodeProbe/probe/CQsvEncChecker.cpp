#include "HwEncodeProbe/probe/CQsvEncChecker.h"

#include "common/media/VplCapabilityQuery.h"

namespace {

mfxVideoParam CommonParameters(mfxU32 codecId, mfxU16 profile, mfxU16 level) {
  mfxVideoParam parameters = VplCapabilityQuery(codecId, profile);
  parameters.mfx.CodecLevel = level;
  return parameters;
}

// The parameters are taken by value because Query writes its corrections back into them. A
// positive warning, such as for an adjusted value, gives 0 here.
INT Passes(platform::hw::VplEncode& encoder, mfxVideoParam parameters) {
  return encoder.Query(&parameters, &parameters) == MFX_ERR_NONE ? 1 : 0;
}

}  // namespace

void CQsvEncChecker::Probe() {
  // What the checker's records hold is the answer.
  (void)ProbeMpeg2();
  (void)ProbeVp9();
  (void)ProbeH264();
  (void)ProbeHevc();
  (void)ProbeAv1();
}

HRESULT CQsvEncChecker::ProbeMpeg2() {
  return ProbeCodec(
      {Mpeg2, MFX_CODEC_MPEG2, MFX_PROFILE_MPEG2_MAIN, MFX_LEVEL_MPEG2_HIGH, MFX_PROFILE_MPEG2_MAIN, 0, 0});
}

HRESULT CQsvEncChecker::ProbeVp9() {
  return ProbeCodec({Vp9, MFX_CODEC_VP9, MFX_PROFILE_VP9_0, 4, MFX_PROFILE_VP9_0, 0, 0});
}

HRESULT CQsvEncChecker::ProbeH264() {
  return ProbeCodec({H264, MFX_CODEC_AVC, MFX_PROFILE_AVC_HIGH, 0, MFX_PROFILE_AVC_HIGH, 1, MFX_PROFILE_AVC_HIGH});
}

HRESULT CQsvEncChecker::ProbeHevc() {
  // The 4:2:2 query needs the range extensions profile, as HEVC Main covers only 4:2:0.
  return ProbeCodec({Hevc, MFX_CODEC_HEVC, MFX_PROFILE_HEVC_MAIN, 0, MFX_PROFILE_HEVC_MAIN, 1, MFX_PROFILE_HEVC_REXT});
}

HRESULT CQsvEncChecker::ProbeAv1() {
  return ProbeCodec({Av1, MFX_CODEC_AV1, MFX_PROFILE_AV1_MAIN, 0, MFX_PROFILE_AV1_MAIN, 0, MFX_PROFILE_AV1_MAIN});
}

HRESULT CQsvEncChecker::OpenSession(platform::hw::VplSession& session) {
  mfxInitParam init{};
  init.Version.Major = 1;
  init.Version.Minor = 0;
  // Hardware on any adapter is tried first, then the default adapter alone.
  init.Implementation = MFX_IMPL_HARDWARE_ANY;
  if (session.InitEx(init) == MFX_ERR_NONE) return S_OK;
  init.Implementation = MFX_IMPL_HARDWARE;
  return session.InitEx(init) == MFX_ERR_NONE ? S_OK : E_FAIL;
}

HRESULT CQsvEncChecker::ProbeCodec(const Codec& codec) {
  platform::hw::VplSession session;
  if (FAILED(OpenSession(session))) return E_FAIL;
  HRESULT result = E_FAIL;
  {
    // The inner block destroys the encoder before the session it uses is closed.
    platform::hw::VplEncode encoder(session);
    mfxVideoParam base = CommonParameters(codec.codecId, codec.baseProfile, codec.baseLevel);
    // Errors are negative and warnings positive, so this accepts both a clean pass and a warning.
    // The record is created only now, because its existence means the codec is supported.
    if (encoder.Query(&base, &base) >= MFX_ERR_NONE) {
      HW_ENCODER_CAPS& caps = Create(codec.slot);
      mfxVideoParam bFrames = CommonParameters(codec.codecId, codec.featureProfile, 0);
      // A distance of 3 between reference frames leaves room for two B frames.
      bFrames.mfx.GopRefDist = 3;
      caps.bBFrames = Passes(encoder, bFrames);
      mfxVideoParam fields = CommonParameters(codec.codecId, codec.featureProfile, 0);
      fields.mfx.FrameInfo.PicStruct = MFX_PICSTRUCT_FIELD_TFF;
      caps.bInterlaced = Passes(encoder, fields);
      // CABAC is not queried; the value comes from the codec's row.
      caps.bCabac = codec.cabac;
      if (codec.yuv422Profile) {
        mfxVideoParam wide = CommonParameters(codec.codecId, codec.yuv422Profile, 0);
        mfxFrameInfo& info = wide.mfx.FrameInfo;
        info.FourCC = MFX_FOURCC_Y210;
        info.BitDepthLuma = info.BitDepthChroma = 10;
        // Y210 keeps its 10 bits at the top of each 16-bit word, so a sample of 1023 is stored as
        // 1023 * 64 = 65472.
        info.Shift = 1;
        info.ChromaFormat = MFX_CHROMAFORMAT_YUV422;
        caps.bYuv422 = Passes(encoder, wide);
      }
      result = S_OK;
    }
  }
  session.Close();
  return result;
}
