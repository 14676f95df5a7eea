#pragma once
// MPEG-4 Part 2 and Motion JPEG, the formats no other decoder of the reader
// engine takes. The system's decoder transform is stood in for by
// libavcodec; the stream format records the output type that transform
// would give: IYUV for 4:2:0 pictures, YUY2 for 4:2:2 and 4:4:4 ones.

#include <memory>

#include "RovaReader/softwaredecoders/CSoftwareVideoDecoderBase.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// The converter's source FourCC and the recorded output type of a picture
// in libavcodec's pixel format (an AVPixelFormat).
SoftwarePicture MFPictureFormat(int pixelFormat);

class CMFVideoDecoder final : public CSoftwareVideoDecoderBase {
 public:
  // formatCode: RovaVideo_Mpeg4 or RovaVideo_MotionJpeg.
  [[nodiscard]] static HRESULT CreateInstance(IMCLLVideoDecoder** out, INT formatCode,
                                              const platform::codecsdk::McVideoFormat* format, UINT flags, INT unused,
                                              IMCLLDemuxerCallback* source, IRovaLogger* logger);
  CMFVideoDecoder(INT formatCode, IMCLLDemuxerCallback* source, IRovaLogger* logger);
  ~CMFVideoDecoder() override;

 protected:
  HRESULT OpenDecoder() override;
  bool HasDecoder() const override { return context_ != nullptr; }
  HRESULT SendPacket(const std::uint8_t* data, std::uint32_t size, std::int64_t time) override;
  bool HoldsUnsentData() const override { return holding_; }
  HRESULT ResendHeldData() override;
  HRESULT TakePicture(SoftwarePicture* picture) override;
  void ReleasePicture() override;
  void FlushDecoder() override;
  HRESULT EndOfStreamResult() const override { return ROVA_E_END_OF_STREAM; }

 private:
  [[nodiscard]] HRESULT Send(const AVPacket* packet);

  const INT formatCode_;
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  // The packet (or the end of the stream) libavcodec refused until its
  // pictures are taken.
  bool holding_ = false;
  bool heldIsEnd_ = false;
};
