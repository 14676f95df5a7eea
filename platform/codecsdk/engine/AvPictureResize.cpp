/*
 * Scales through a cached swscale context into one frame the object owns, so a run of pictures
 * with the same sizes and format reuses both.
 */
#include "platform/codecsdk/engine/AvPictureResize.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace platform::codecsdk {

AvPictureResize::AvPictureResize() = default;

AvPictureResize::~AvPictureResize() { sws_freeContext(scale_); }

const AVFrame* AvPictureResize::ToSize(const AVFrame& picture, int width, int height) {
  if (picture.width == width && picture.height == height) return &picture;
  if (width <= 0 || height <= 0) return nullptr;
  const auto format = static_cast<AVPixelFormat>(picture.format);
  // Frees the old context itself when the parameters changed, so the result must replace scale_
  // even when it is null.
  scale_ = sws_getCachedContext(scale_, picture.width, picture.height, format, width, height, format, SWS_BICUBIC,
                                nullptr, nullptr, nullptr);
  if (!scale_) return nullptr;
  if (!scaled_ || scaled_->width != width || scaled_->height != height || scaled_->format != picture.format) {
    scaled_.reset(av_frame_alloc());
    if (!scaled_) return nullptr;
    scaled_->width = width;
    scaled_->height = height;
    scaled_->format = picture.format;
    if (av_frame_get_buffer(scaled_.get(), 0) < 0) {
      scaled_.reset();
      return nullptr;
    }
  }
  // Carries time stamps and colour description over; size, format and data stay the scaled frame's
  // own.
  if (av_frame_copy_props(scaled_.get(), &picture) < 0) return nullptr;
  // The scaler returns the number of rows written, so a short count is a failure too.
  if (sws_scale(scale_, picture.data, picture.linesize, 0, picture.height, scaled_->data, scaled_->linesize) != height)
    return nullptr;
  return scaled_.get();
}

}  // namespace platform::codecsdk
