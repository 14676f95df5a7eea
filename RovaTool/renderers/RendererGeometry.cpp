/*
 * Stateless arithmetic that turns mode codes and sizes into rectangles, sizes, texture coordinates
 * and converter codes. Codes outside a table fall back to a neutral result, such as no rotation or
 * the whole picture. DestinationRect fits an aspect pair into the render target but judges the fit
 * by the window, as the two may differ in size.
 */
#include "RovaTool/renderers/RendererGeometry.h"

#include <utility>

INT ConverterFieldMode(INT pauseFieldCode) {
  switch (pauseFieldCode) {
    case 0:
      return 2;
    case 1:
      return 3;
    case 2:
      return 1;
    default:
      return 0;
  }
}

INT RotationOf(INT degrees) { return degrees == 90 || degrees == 180 || degrees == 270 ? degrees : 0; }

AspectPair AspectPairOf(INT aspectMode, UINT64 displayAspectRatio, INT pictureWidth, INT pictureHeight) {
  if (aspectMode == 1) return {4, 3};
  if (aspectMode == 2) return {16, 9};
  // The low 32 bits hold x and the high 32 bits y; if either is zero, the picture's own size
  // serves as the ratio.
  const INT64 x = static_cast<UINT>(displayAspectRatio);
  const INT64 y = static_cast<UINT>(displayAspectRatio >> 32);
  if (x != 0 && y != 0) return {x, y};
  return {pictureWidth, pictureHeight};
}

RECT SourceRectFor3D(INT mode, INT width, INT height) {
  switch (mode) {
    case 1:
      return {0, 0, width / 2, height};
    case 2:
      return {width / 2, 0, width, height};
    case 3:
      return {0, 0, width, height / 2};
    case 4:
      return {0, height / 2, width, height};
    default:
      return {0, 0, width, height};
  }
}

RECT DestinationRect(const DestinationInputs& in) {
  INT64 ax = in.aspect.x;
  INT64 ay = in.aspect.y;
  const INT rotation = RotationOf(in.rotation);
  if (rotation == 90 || rotation == 270) std::swap(ax, ay);
  RECT rect{0, 0, static_cast<LONG>(in.targetWidth), static_cast<LONG>(in.targetHeight)};
  // Leaving with the whole target, without the inset, keeps the divisions below from dividing by
  // zero.
  if (ax <= 0 || ay <= 0 || in.windowWidth <= 0 || in.windowHeight <= 0) return rect;
  // Cross-multiplying compares the ratios without rounding. For 4:3 in a 1600x900 window with an
  // 800x450 target, 3600 <= 4800 holds, so width is 600, left 100 and right 700.
  if (ax * in.windowHeight <= ay * in.windowWidth) {
    const INT64 width = in.targetWidth * ax * in.windowHeight / ay / in.windowWidth;
    rect.left = static_cast<LONG>((in.targetWidth - width) >> 1);
    rect.right = static_cast<LONG>(rect.left + width);
  } else {
    const INT64 height = in.targetHeight * ay * in.windowWidth / ax / in.windowHeight;
    rect.top = static_cast<LONG>((in.targetHeight - height) >> 1);
    rect.bottom = static_cast<LONG>(rect.top + height);
  }
  // The inset counts window pixels and is scaled to the target: 10 becomes 5 when the target is
  // half as wide as the window.
  const INT64 dx = in.insetPixels * in.targetWidth / in.windowWidth;
  const INT64 dy = in.insetPixels * in.targetHeight / in.windowHeight;
  rect.left = static_cast<LONG>(rect.left + dx);
  rect.top = static_cast<LONG>(rect.top + dy);
  rect.right = static_cast<LONG>(rect.right - dx);
  rect.bottom = static_cast<LONG>(rect.bottom - dy);
  return rect;
}

SIZE HalveToFit(INT width, INT height, INT maxWidth, INT maxHeight) {
  while ((width > maxWidth || height > maxHeight) && width > 1 && height > 1) {
    width /= 2;
    height /= 2;
  }
  // Rounds both sides down to even numbers: 1366x768 with limits of 1024x1024 halves to 683x384
  // and returns 682x384.
  return {width / 2 * 2, height / 2 * 2};
}

std::array<QuadUv, 4> RotatedQuadUv(INT rotation) {
  switch (RotationOf(rotation)) {
    case 90:
      return {{{0, 1}, {0, 0}, {1, 1}, {1, 0}}};
    case 180:
      return {{{1, 1}, {0, 1}, {1, 0}, {0, 0}}};
    case 270:
      return {{{1, 0}, {1, 1}, {0, 0}, {0, 1}}};
    default:
      return {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
  }
}
