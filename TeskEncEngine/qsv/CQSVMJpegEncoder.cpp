/*
 * Translates a Motion JPEG settings record into Quick Sync parameters, using the common steps but
 * neither a capability check nor rate control.
 */
#include "TeskEncEngine/qsv/CQSVMJpegEncoder.h"

#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"

HRESULT CQSVMJpegEncoder::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                         TeskMJpegEncodeParam* record) {
  return CreateVideoBackEndInstance<CQSVMJpegEncoder>(out, logger, format, record);
}

HRESULT CQSVMJpegEncoder::Prepare(TeskMJpegEncodeParam& record) {
  const HRESULT hr = OpenSession(record.EncodeDevice, &record.UsedEncodeDevice);
  if (FAILED(hr)) return hr;

  mfxVideoParam parameters{};
  // The two zeros are never read, because SetCommonParameters returns before the GOP and quality
  // fields when the codec is JPEG.
  if (!SetCommonParameters(parameters, MFX_CODEC_JPEG, 0, 0)) return TESK_E_INVALID_PARAMETER;
  mfxInfoMFX& mfx = parameters.mfx;
  mfx.CodecProfile = MFX_PROFILE_JPEG_BASELINE;
  // The JPEG fields must follow SetCommonParameters, which clears the whole structure.
  mfx.Interleaved = 1;
  if (record.EncodeQuality < 1 || record.EncodeQuality > 100) record.EncodeQuality = 90;
  mfx.Quality = static_cast<mfxU16>(record.EncodeQuality);
  // Zero means that no restart markers are written.
  mfx.RestartInterval = 0;
  mfx.FrameInfo.FourCC = MFX_FOURCC_YUY2;
  mfx.FrameInfo.ChromaFormat = MFX_CHROMAFORMAT_YUV422;
  SetFrameInfo(mfx.FrameInfo, mfx.CodecId, mfx.CodecProfile, 8);
  LogVideoInfo(L"MJPEG", false, 0, 0);

  extBuffers_.clear();
  return FinishPreparation(parameters);
}

// The picture size and display ratio are ignored.
void CQSVMJpegEncoder::GetAspectRatio(mfxU16, mfxU16, INT, INT, mfxU16* ratioW, mfxU16* ratioH) {
  *ratioW = 1;
  *ratioH = 1;
}
