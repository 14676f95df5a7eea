#pragma once
// Brings a decoded picture to the size a stream declared when a later part
// of the stream is coded at another size: scaled in its own pixel format as
// ffmpeg scales a picture whose size changed mid-stream (bicubic, no further
// flags), so that the pictures read match ffmpeg's.

extern "C" {
#include <libavutil/frame.h>
}

#include <memory>

#include "platform/codecsdk/engine/AvPointers.h"

struct SwsContext;

namespace platform::codecsdk {

class AvPictureResize {
 public:
  AvPictureResize();
  ~AvPictureResize();
  AvPictureResize(const AvPictureResize&) = delete;
  AvPictureResize& operator=(const AvPictureResize&) = delete;

  // The picture itself when it has the size already, else a copy scaled to
  // it, kept until the next call; null when the scaler fails.
  const AVFrame* ToSize(const AVFrame& picture, int width, int height);

 private:
  SwsContext* scale_ = nullptr;
  AvFramePtr scaled_;
};

}  // namespace platform::codecsdk
