/*
 * Decodes Motion JPEG pictures with a libavcodec session and passes them to the base class's
 * converter, which writes the FourCC of the caller's planes. Opening presets the shared video
 * format to YUY2; decoded pictures then correct it as they arrive, so the reader sees the FourCC
 * that suits the stream's chroma. Open has to succeed before Decode, because it makes both the
 * converter and the session that Decode uses.
 */
#include "RovaReader/avi/CAviMFMJPGDecoder.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "RovaFileReader.h"
#include "platform/com/Boundary.h"

namespace {

UINT OutputTypeOf(UINT sourceFourCC) { return sourceFourCC == VideoFourCC_I420 ? VideoFourCC_IYUV : VideoFourCC_YUY2; }

}  // namespace

HRESULT CreateAviMFMJPGDecoder(IAviVideoDecoder** out, IRovaVideoInfo* videoInfo, IRovaLogger* logger) {
  return platform::CreateComObject<CAviMFMJPGDecoder>(
      out, [](CAviMFMJPGDecoder& decoder) { return decoder.Open(); }, videoInfo, logger);
}

HRESULT CAviMFMJPGDecoder::Open() {
  HRESULT hr = Initialize();
  if (FAILED(hr)) return hr;
  log_.Info(L"CreateMJPGTransform()");
  (void)videoInfo_->SetFourCC(VideoFourCC_YUY2);  // a format of the table
  if (!session_.Open(AV_CODEC_ID_MJPEG, RovaFourCC("MJPG"), videoInfo_->GetWidth(), videoInfo_->GetHeight(), 24)) {
    log_.Error(L"MFTEnumEx() return success. but MFVideoFormat_MJPG not found");
    return ROVA_E_NOT_SUPPORTED;
  }
  return S_OK;
}

HRESULT CAviMFMJPGDecoder::Decode(const BYTE* source, INT length,
                                  const platform::codecsdk::McFrameDescriptor& destination) noexcept try {
  SoftwarePicture picture;
  const int ret = session_.Decode(source, length, &picture);
  if (ret < 0) {
    log_.Warn(L"IMFTransform::ProcessOutput() failed : %08x", static_cast<UINT>(ret));
    return ROVA_E_NO_DECODER_OUTPUT;
  }
  const UINT outputType = OutputTypeOf(picture.sourceFourCC);
  // A picture without a FourCC leaves the format alone. Otherwise the format is written and logged
  // just when it changes: an I420 picture after the YUY2 preset switches it to IYUV once, and
  // later I420 pictures pass straight through.
  if (picture.sourceFourCC != 0 && outputType != videoInfo_->GetFourCC()) {
    log_.Info(L"new compression : %c%c%c%c", static_cast<wchar_t>(outputType & 0xFF),
              static_cast<wchar_t>(outputType >> 8 & 0xFF), static_cast<wchar_t>(outputType >> 16 & 0xFF),
              static_cast<wchar_t>(outputType >> 24));
    (void)videoInfo_->SetFourCC(outputType);  // IYUV or YUY2, both in the table
  }
  return Convert(picture, destination);
} catch (...) {
  return platform::ResultOfCurrentException();
}
