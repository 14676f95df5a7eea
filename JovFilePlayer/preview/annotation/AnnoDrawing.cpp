/*
 * Scales normalised points to layer pixels and draws lines and polygons as eight shifted copies
 * plus one in place. The unshifted shape comes last, so that it lies over the copies and they show
 * only around its edge.
 */
#include "JovFilePlayer/preview/annotation/AnnoDrawing.h"

// Both axes are scaled by the height, which keeps shapes in proportion. Point (0.5, 0.25) at
// height 400 with offset (10, 20) lands at (190, 80).
AnnoPixels ToLayerPixels(const AnnoPoint* first, const AnnoPoint* last, float height, const RECT& layerOffset) {
  AnnoPixels pixels;
  pixels.reserve(static_cast<std::size_t>(last - first));
  for (const AnnoPoint* point = first; point != last; ++point)
    pixels.push_back({point->x * height - static_cast<float>(layerOffset.left),
                      point->y * height - static_cast<float>(layerOffset.top)});
  return pixels;
}

void DrawThickPolyline(ID3dLineTool* tool, const AnnoPixels& points, DWORD colour, int width, BOOL dashed) {
  if (points.size() < 2) return;
  const auto count = static_cast<UINT>(points.size());
  // A line the device does not draw is missing from this picture only; the
  // next rendering draws it again.
  if (width > 1) {
    // Width 4 gives copies of width 3 shifted by 1 pixel; width 8 gives copies of width 7 shifted
    // by 2.
    const float shift = width < 6 ? 1.0f : 2.0f;
    for (const auto& [dx, dy] : kAnnoRimShifts)
      (void)tool->DrawPolyline(points.data(), count, colour, static_cast<float>(width - 1), dashed,
                               static_cast<float>(dx) * shift, static_cast<float>(dy) * shift);
  }
  (void)tool->DrawPolyline(points.data(), count, colour, static_cast<float>(width), dashed, 0.0f, 0.0f);
}

void FillSoftPolygon(ID3dLineTool* tool, const AnnoPixels& points, DWORD colour, int alpha) {
  if (points.size() < 2) return;
  const auto count = static_cast<UINT>(points.size());
  // Alpha 128 gives the rim 64 / 256 = 0.25 and the middle 0.5; an odd alpha is halved downwards.
  const float rimAlpha = static_cast<float>(static_cast<int>(alpha * 0.5)) / 256.0f;
  // As for lines: a fill the device refuses is missing from this picture only.
  for (const auto& [dx, dy] : kAnnoRimShifts)
    (void)tool->FillPolygonAlpha(points.data(), count, colour, static_cast<float>(dx) * 2.0f,
                                 static_cast<float>(dy) * 2.0f, rimAlpha);
  (void)tool->FillPolygonAlpha(points.data(), count, colour, 0.0f, 0.0f, static_cast<float>(alpha) / 256.0f);
}
