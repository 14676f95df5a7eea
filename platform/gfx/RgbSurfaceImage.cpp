/*
 * Checks a surface's size, pitch and format, then wraps its memory in a QImage with the surface's
 * own pitch as the stride, so padded rows work; a bottom-up (negative) pitch gives a null image.
 */
#include "platform/gfx/RgbSurfaceImage.h"

namespace platform::gfx {

QImage RgbSurfaceImage(void* bits, UINT width, UINT height, INT pitch, D3DFORMAT format) {
  if (!bits || width == 0 || height == 0 || pitch <= 0) return {};
  QImage::Format imageFormat = QImage::Format_Invalid;
  if (format == D3DFMT_A8R8G8B8) imageFormat = QImage::Format_ARGB32;
  if (format == D3DFMT_X8R8G8B8) imageFormat = QImage::Format_RGB32;
  if (imageFormat == QImage::Format_Invalid) return {};
  return QImage(static_cast<uchar*>(bits), static_cast<int>(width), static_cast<int>(height), pitch, imageFormat);
}

}  // namespace platform::gfx
