#pragma once
// The Motion JPEG decoder of AVI files. The system's decoder transform is
// stood in for by libavcodec; the format FourCC becomes the output type that
// transform gives for the pictures' chroma (IYUV for 4:2:0, YUY2 for 4:2:2
// and 4:4:4), changed when a picture of other chroma arrives.

#include "RovaReader/avi/AviCodecSession.h"
#include "RovaReader/avi/CAviDecoderBase.h"

class CAviMFMJPGDecoder final : public CAviDecoderBase {
 public:
  CAviMFMJPGDecoder(IRovaVideoInfo* videoInfo, IRovaLogger* logger) : CAviDecoderBase(videoInfo, logger) {}

  [[nodiscard]] HRESULT Open();
  HRESULT Decode(const BYTE* source, INT length,
                 const platform::codecsdk::McFrameDescriptor& destination) noexcept override;

 private:
  AviCodecSession session_;
};
