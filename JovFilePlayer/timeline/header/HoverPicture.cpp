/*
 * Takes one frame from the player, locks its raw buffer and has the stretcher scale it straight
 * into the memory of a new QImage. A failure at any step returns null, so the caller gets either a
 * finished picture or none. The frame stays locked until the function returns, because the
 * stretcher reads its pixels in place.
 */
#include "JovFilePlayer/timeline/header/HoverPicture.h"

#include "RovaVideoFrame.h"
#include "RovaVideoInfo.h"
#include "platform/com/ComPtr.h"

namespace {

constexpr INT kProgressive = 2;

// Holds a frame's pixels locked for as long as it lives.
class LockedPixels {
 public:
  explicit LockedPixels(IRovaVideoFrame* frame) : buffer_(platform::QueryAs<IRovaRawVideoBuffer>(frame)) {
    // A failed lock drops the buffer, so Pixels() gives null and the destructor does not unlock
    // what was never locked.
    if (buffer_ && FAILED(buffer_->Lock(&pixels_, &pitch_))) buffer_.Reset();
  }
  ~LockedPixels() {
    if (buffer_) buffer_->Unlock();
  }
  LockedPixels(const LockedPixels&) = delete;
  LockedPixels& operator=(const LockedPixels&) = delete;

  BYTE* Pixels() const { return buffer_ ? pixels_ : nullptr; }
  INT Pitch() const { return pitch_; }

 private:
  platform::ComPtr<IRovaRawVideoBuffer> buffer_;
  BYTE* pixels_ = nullptr;
  INT pitch_ = 0;
};

}  // namespace

std::shared_ptr<const QImage> RenderHoverPicture(IRovaTimeLineFilePlayer* player, IRovaStretch* stretcher, INT track,
                                                 INT frame, QSize size) {
  if (!player || !stretcher || size.isEmpty()) return nullptr;
  platform::ComPtr<IRovaVideoFrame> source;
  if (FAILED(player->GetTrackFrame(track, frame, 0, source.ReleaseAndGetAddressOf())) || !source) return nullptr;
  platform::ComPtr<IRovaVideoInfo> format;
  if (FAILED(source->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return nullptr;
  const LockedPixels pixels(source.Get());
  if (!pixels.Pixels()) return nullptr;

  // A new QImage has uninitialised pixels, so it is handed out only after the stretch has
  // succeeded.
  auto picture = std::make_shared<QImage>(size, QImage::Format_RGB32);
  // QImage reports a failed allocation as a null image, not by an exception.
  if (picture->isNull()) return nullptr;
  const HRESULT hr = stretcher->StretchRaw(
      format->GetFourCC(), pixels.Pixels(), format->GetWidth(), pixels.Pitch(), format->GetHeight(),
      format->GetDisplayAspectRatio(), format->GetFieldOrder(), VideoFourCC_BGR4, picture->bits(), size.width(),
      static_cast<INT>(picture->bytesPerLine()), size.height(),
      RovaMakePair(static_cast<UINT>(size.width()), static_cast<UINT>(size.height())), kProgressive, 0);
  if (FAILED(hr)) return nullptr;
  return picture;
}
