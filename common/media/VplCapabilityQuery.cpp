#include "common/media/VplCapabilityQuery.h"

mfxVideoParam VplCapabilityQuery(mfxU32 codecId, mfxU16 profile) {
  mfxVideoParam parameters{};
  parameters.AsyncDepth = 3;
  parameters.IOPattern = MFX_IOPATTERN_IN_SYSTEM_MEMORY;
  mfxFrameInfo& info = parameters.mfx.FrameInfo;
  info.FourCC = MFX_FOURCC_NV12;
  info.BitDepthLuma = 8;
  info.BitDepthChroma = 8;
  info.Width = 1920;
  info.Height = 1088;
  info.CropW = 1920;
  info.CropH = 1080;
  info.AspectRatioW = 1;
  info.AspectRatioH = 1;
  info.PicStruct = MFX_PICSTRUCT_PROGRESSIVE;
  info.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
  parameters.mfx.CodecId = codecId;
  parameters.mfx.CodecProfile = profile;
  return parameters;
}
