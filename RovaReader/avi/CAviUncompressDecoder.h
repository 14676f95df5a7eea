#pragma once
// Uncompressed AVI video: packed and planar YUV and 24- or 32-bit RGB,
// taken as stored (RGB rows bottom-up unless the height is negative) and
// converted to the FourCC the caller asks for.

#include "RovaReader/avi/CAviDecoderBase.h"

class CAviUncompressDecoder final : public CAviDecoderBase {
 public:
  CAviUncompressDecoder(IRovaVideoInfo* videoInfo, IRovaLogger* logger) : CAviDecoderBase(videoInfo, logger) {}

  [[nodiscard]] HRESULT Open(const AviBitmapInfo& format);
  HRESULT Decode(const BYTE* source, INT length,
                 const platform::codecsdk::McFrameDescriptor& destination) noexcept override;

 private:
  UINT sourceFourCC_ = 0;
  bool bottomUp_ = false;
  INT stride_ = 0;
};

// The bytes of one row as an AVI file stores it; 0 for a layout not read.
INT AviStoredStride(UINT sourceFourCC, INT width);
