#pragma once
// A GIF file read through the engine's own file reader with FFmpeg's GIF
// demuxer and decoder: its size, its frames and the first frame's delay,
// and each frame composed as the file shows it, in BGRA. Frames are decoded
// in order; a request before the current frame starts again from the first.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>
#include <optional>
#include <string>

#include "RovaReader/stills/StillFrameDelivery.h"
#include "RovaReader/stills/StillLimits.h"
#include "common/codecsdk/CMCExtIO.h"
#include "common/log/RovaLog.h"

namespace platform::codecsdk {
class ExternalIoInput;
}  // namespace platform::codecsdk

class GifAnimation {
 public:
  // ROVA_E_NOT_SUPPORTED for a file that is not a GIF, ROVA_E_STILL_SIZE
  // for a screen beyond the pixel bound, the reader's result for one it
  // cannot read.
  [[nodiscard]] static HRESULT Open(const std::wstring& path, const CRovaLog& log, const StillLimits& limits,
                                    std::unique_ptr<GifAnimation>& out);
  ~GifAnimation();

  INT Width() const { return width_; }
  INT Height() const { return height_; }
  INT FrameCount() const { return frameCount_; }
  // The first frame's delay in hundredths of a second, as the file gives it.
  std::optional<INT> FirstDelay() const { return firstDelay_; }

  // The picture of frame image; valid until the next call.
  [[nodiscard]] HRESULT Picture(INT image, StillPicture* picture);

 private:
  struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
  };
  struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
  };
  struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
  };

  GifAnimation(std::wstring path, const CRovaLog& log, const StillLimits& limits);

  // The input and decoder at the first frame.
  [[nodiscard]] HRESULT Restart();
  [[nodiscard]] HRESULT CountFrames();
  [[nodiscard]] HRESULT DecodeNext();

  const std::wstring path_;
  const CRovaLog log_;
  const StillLimits limits_;
  // The input reads through the record: it goes first.
  std::unique_ptr<CMCExtIO> io_;
  std::unique_ptr<platform::codecsdk::ExternalIoInput> input_;
  std::unique_ptr<AVCodecContext, CodecContextFree> decoder_;
  std::unique_ptr<AVFrame, FrameFree> frame_;
  std::unique_ptr<AVPacket, PacketFree> packet_;
  INT width_ = 0;
  INT height_ = 0;
  INT frameCount_ = 0;
  std::optional<INT> firstDelay_;
  INT current_ = -1;
};
