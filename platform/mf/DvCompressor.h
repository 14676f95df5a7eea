#pragma once
// The DV compressor "CDVC" of the compressor registry, over libavcodec's
// dvvideo encoder: YUY2 pictures of 720 x 480 (525 lines, 4:1:1, 30000/1001)
// or 720 x 576 (625 lines, 4:2:0, 25 fps) become 25 Mbit/s DV frames of
// 120,000 or 144,000 bytes, each a key frame. Other sizes or formats are
// refused as ICERR_BADFORMAT. One thread at a time.

#include <memory>

#include "platform/mf/VideoCompressor.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace platform::mf {

inline constexpr DWORD kDvCompressorHandler = MakeFourCC('C', 'D', 'V', 'C');

class DvCompressor final : public VideoCompressor {
 public:
  DvCompressor();
  ~DvCompressor() override;

  LRESULT GetFormat(const BITMAPINFOHEADER& input, BITMAPINFOHEADER* output) override;
  LRESULT GetSize(const BITMAPINFOHEADER& input, const BITMAPINFOHEADER& output) override;
  LRESULT Begin(const BITMAPINFOHEADER& input, const BITMAPINFOHEADER& output) override;
  DWORD Compress(BITMAPINFOHEADER& output, void* outputData, const BITMAPINFOHEADER& input, const void* inputData,
                 DWORD* outputFlags) override;
  LRESULT End() override;

 private:
  struct Free {
    void operator()(AVCodecContext* context) const;
    void operator()(AVFrame* frame) const;
    void operator()(AVPacket* packet) const;
    void operator()(SwsContext* context) const;
  };

  std::unique_ptr<AVCodecContext, Free> codec_;
  std::unique_ptr<AVFrame, Free> picture_;
  std::unique_ptr<AVPacket, Free> packet_;
  std::unique_ptr<SwsContext, Free> scaler_;
  LONG height_ = 0;
  long long pictures_ = 0;
};

}  // namespace platform::mf
