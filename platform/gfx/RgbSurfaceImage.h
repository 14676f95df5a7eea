#pragma once
// An RGB surface's pixels seen as a QImage without a copy: A8R8G8B8 as
// QImage::Format_ARGB32 (the same bytes: blue, green, red, alpha, alpha not
// multiplied in), X8R8G8B8 as Format_RGB32. The image is valid while the
// pixels are: for a locked surface, until it is unlocked.

#include <QImage>

#include "platform/gfx/D3D9.h"

namespace platform::gfx {

// A null image for another format or no pixels.
QImage RgbSurfaceImage(void* bits, UINT width, UINT height, INT pitch, D3DFORMAT format);

// The pixels of a surface locked with LockRect.
inline QImage LockedSurfaceImage(const D3DLOCKED_RECT& locked, const D3DSURFACE_DESC& desc) {
  return RgbSurfaceImage(locked.pBits, desc.Width, desc.Height, locked.Pitch, desc.Format);
}

}  // namespace platform::gfx
