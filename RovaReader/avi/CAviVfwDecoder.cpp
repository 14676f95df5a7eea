/*
 * Decodes compressed AVI video by mapping the stream's FourCC to a libavcodec decoder. The factory
 * function passes Open as the setup step of the new object; Open announces the picture format and
 * starts the session, and Decode then runs each packet through that session and converts the
 * picture into the caller's frame. Open has to succeed first, since it alone chooses the codec.
 */
#include "RovaReader/avi/CAviVfwDecoder.h"

#include <algorithm>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "RovaFileReader.h"
#include "RovaReader/avi/CAviParser.h"
#include "platform/com/Boundary.h"

namespace {

struct CodecOfFourCC {
  UINT fourCC;
  AVCodecID codec;
};

constexpr CodecOfFourCC kCodecs[] = {
    {RovaFourCC("dvsd"), AV_CODEC_ID_DVVIDEO}, {RovaFourCC("CDVC"), AV_CODEC_ID_DVVIDEO},
    {RovaFourCC("CDV5"), AV_CODEC_ID_DVVIDEO}, {RovaFourCC("CDVH"), AV_CODEC_ID_DVVIDEO},
    {RovaFourCC("dvhd"), AV_CODEC_ID_DVVIDEO}, {RovaFourCC("dvsl"), AV_CODEC_ID_DVVIDEO},
    {RovaFourCC("dv25"), AV_CODEC_ID_DVVIDEO}, {RovaFourCC("dv50"), AV_CODEC_ID_DVVIDEO},
    {RovaFourCC("dvh1"), AV_CODEC_ID_DVVIDEO}, {RovaFourCC("CHQX"), AV_CODEC_ID_HQX},
    {RovaFourCC("CUVC"), AV_CODEC_ID_HQ_HQA},  {RovaFourCC("CLLC"), AV_CODEC_ID_CLLC},
};

}  // namespace

HRESULT CreateAviVfwDecoder(IAviVideoDecoder** out, const AviBitmapInfo& format, IRovaVideoInfo* videoInfo,
                            IRovaLogger* logger) {
  return platform::CreateComObject<CAviVfwDecoder>(
      out, [&](CAviVfwDecoder& decoder) { return decoder.Open(format); }, videoInfo, logger);
}

HRESULT CAviVfwDecoder::Open(const AviBitmapInfo& format) {
  HRESULT hr = Initialize();
  if (FAILED(hr)) return hr;
  const UINT fourCC = format.compression;
  // Alpha is offered for these two codecs at 32 bits only: CUVC at 32 gives BGRA, while CUVC at 24
  // and dvsd at 32 both give YUY2.
  const bool alpha = (fourCC == RovaFourCC("CUVC") || fourCC == RovaFourCC("CHQX")) && format.bitCount == 32;
  (void)videoInfo_->SetFourCC(alpha ? VideoFourCC_BGRA : VideoFourCC_YUY2);  // formats of the table
  log_.Info(L"CreateVfwDecoder()");
  const auto* entry = std::find_if(std::begin(kCodecs), std::end(kCodecs),
                                   [&](const CodecOfFourCC& codec) { return codec.fourCC == fourCC; });
  // The order of the tests matters: entry may be read only once it is known not to be the end of
  // the table. An unlisted FourCC and a session that does not start give the caller the same
  // result.
  if (entry == std::end(kCodecs) ||
      !session_.Open(entry->codec, fourCC, videoInfo_->GetWidth(), videoInfo_->GetHeight(), format.bitCount)) {
    log_.Error(L"ICOpen() failed. proper VFW codec couldn't be found");
    return ROVA_E_NOT_SUPPORTED;
  }
  return S_OK;
}

HRESULT CAviVfwDecoder::Decode(const BYTE* source, INT length,
                               const platform::codecsdk::McFrameDescriptor& destination) noexcept try {
  SoftwarePicture picture;
  const int ret = session_.Decode(source, length, &picture);
  if (ret < 0) {
    log_.Error(L"ICDecompress() failed : %d", ret);
    return ROVA_E_VFW_DECOMPRESS;
  }
  return Convert(picture, destination);
} catch (...) {
  return platform::ResultOfCurrentException();
}
