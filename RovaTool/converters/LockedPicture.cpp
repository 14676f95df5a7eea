/*
 * Locks a frame's pixels and exposes them only if the pitch and the storage can hold the whole
 * geometry; otherwise the object stays invalid.
 */
#include "RovaTool/converters/LockedPicture.h"

#include "RovaD3D11TextureVideoFrame.h"

LockedPicture::LockedPicture(IRovaVideoFrame* frame, const FrameRowGeometry& geometry)
    : raw_(platform::QueryAs<IRovaRawVideoBuffer>(frame)) {
  if (!raw_) return;
  BYTE* pixels = nullptr;
  INT pitch = 0;
  locked_ = SUCCEEDED(raw_->Lock(&pixels, &pitch));
  if (!locked_ || !pixels) return;
  // HoldsRows reads pitch_, so it must be set before that call.
  pitch_ = pitch;
  if (pitch >= geometry.rowBytes && HoldsRows(frame, geometry)) pixels_ = pixels;
}

LockedPicture::~LockedPicture() {
  // Tests locked_ and not pixels_, because a lock that succeeded on a refused picture must be
  // released too.
  if (locked_) raw_->Unlock();
}

bool LockedPicture::HoldsRows(IRovaVideoFrame* frame, const FrameRowGeometry& geometry) const {
  if (const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame)) {
    // The last row needs no padding: 1620 rows of 1920 bytes at pitch 2048 need 3317632 bytes, not
    // 3317760.
    const INT64 needed = INT64{geometry.rows - 1} * pitch_ + geometry.rowBytes;
    return memory->GetBufferSize() >= needed;
  }
  // A texture lays out the rows of its own size; it must be as large as the
  // picture.
  if (const auto texture = platform::QueryAs<IRovaD3D11TextureVideoFrame>(frame)) {
    platform::ComPtr<ID3D11Texture2D> surface;
    if (FAILED(texture->GetTexture(surface.ReleaseAndGetAddressOf())) || !surface) return false;
    D3D11_TEXTURE2D_DESC description{};
    surface->GetDesc(&description);
    return description.Width >= static_cast<UINT>(geometry.width) &&
           description.Height >= static_cast<UINT>(geometry.height);
  }
  // Another implementation answers for its own lock.
  return true;
}
