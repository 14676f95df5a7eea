/*
 * Keeps the eraser's square in normalised coordinates and draws it as a filled face with a thick
 * rim. UpdateAt places the square around a point, and Draw converts it to pixels for the layer.
 */
#include "JovFilePlayer/preview/annotation/CAnnoEraser.h"

#include "JovFilePlayer/preview/annotation/AnnoDrawing.h"

namespace {

constexpr DWORD kFace = 0xFFFFFF;
constexpr DWORD kRim = 0xFF823232;

}  // namespace

void CAnnoEraser::UpdateAt(const RECT& drawRect, POINT point) {
  const auto height = static_cast<float>(drawRect.bottom - drawRect.top);
  // An area without height would divide by zero; the previous position is kept.
  if (height <= 0) return;
  centre_ = {static_cast<float>(point.x - drawRect.left) / height, static_cast<float>(point.y - drawRect.top) / height};
  // The radius is in pixels: 10 in an area 400 high becomes 0.025.
  const float half = radius_ / height;
  // The fifth point repeats the first, because the rim is drawn as an open polyline.
  outline_ = {{centre_.x - half, centre_.y - half},
              {centre_.x + half, centre_.y - half},
              {centre_.x + half, centre_.y + half},
              {centre_.x - half, centre_.y + half},
              {centre_.x - half, centre_.y - half}};
}

void CAnnoEraser::Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset) const {
  const auto height = static_cast<float>(drawRect.bottom - drawRect.top);
  // The size test guards against an outline that has no edge to draw.
  if (height <= 0 || outline_.size() < 2) return;
  const AnnoPixels pixels = ToLayerPixels(outline_.data(), outline_.data() + outline_.size(), height, layerOffset);
  const auto count = static_cast<UINT>(pixels.size());
  // What the device does not draw is missing from this picture only.
  (void)tool->FillPolygon(pixels.data(), count, kFace, 0.0f, 0.0f);
  const float s = scale_.x;
  // At scale 1.5 the rim is 4 pixels wide and its shifted copies 3.
  const int width = static_cast<int>(3.0f * s);
  for (const auto& [dx, dy] : kAnnoRimShifts)
    (void)tool->DrawPolyline(pixels.data(), count, kRim, static_cast<float>(width - 1), FALSE,
                             static_cast<float>(dx) * s, static_cast<float>(dy) * s);
  (void)tool->DrawPolyline(pixels.data(), count, kRim, static_cast<float>(width), FALSE, 0.0f, 0.0f);
}
