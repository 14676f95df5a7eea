#pragma once
// The decoder of compressed AVI video by its FourCC: the DV family and the
// intermediate codecs. The installed codec of the original design is stood
// in for by libavcodec; its pictures are offered as YUY2 (BGRA for the
// codecs' alpha variants) and converted to what the caller asks for.

#include "RovaReader/avi/AviCodecSession.h"
#include "RovaReader/avi/CAviDecoderBase.h"

class CAviVfwDecoder final : public CAviDecoderBase {
 public:
  CAviVfwDecoder(IRovaVideoInfo* videoInfo, IRovaLogger* logger) : CAviDecoderBase(videoInfo, logger) {}

  [[nodiscard]] HRESULT Open(const AviBitmapInfo& format);
  HRESULT Decode(const BYTE* source, INT length,
                 const platform::codecsdk::McFrameDescriptor& destination) noexcept override;

 private:
  AviCodecSession session_;
};
