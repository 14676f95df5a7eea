/*
 * Keeps the drag's two corners in units of the preview's height and draws the closed outline
 * between them. UpdateAt rebuilds the outline from the fixed start and the current point, and Draw
 * converts it to layer pixels.
 */
#include "JovFilePlayer/preview/annotation/CAnnoRubberBand.h"

#include "JovFilePlayer/preview/annotation/AnnoDrawing.h"

namespace {

constexpr DWORD kRim = 0xFF000000;
constexpr DWORD kLine = 0xFFFFFFFF;

// Dividing both axes by the height keeps proportions: in an 800 by 400 preview, (200, 100) becomes
// (0.5, 0.25). Without a height the output is left untouched.
bool Normalise(const RECT& drawRect, POINT point, AnnoPoint& normalised) {
  const auto height = static_cast<float>(drawRect.bottom - drawRect.top);
  if (height <= 0) return false;
  normalised = {static_cast<float>(point.x - drawRect.left) / height,
                static_cast<float>(point.y - drawRect.top) / height};
  return true;
}

}  // namespace

CAnnoRubberBand::CAnnoRubberBand(const RECT& drawRect, POINT start) {
  Normalise(drawRect, start, start_);
  current_ = start_;
}

void CAnnoRubberBand::UpdateAt(const RECT& drawRect, POINT point) {
  if (!Normalise(drawRect, point, current_)) return;
  outline_ = {start_, {current_.x, start_.y}, current_, {start_.x, current_.y}, start_};
}

void CAnnoRubberBand::Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset) const {
  const auto height = static_cast<float>(drawRect.bottom - drawRect.top);
  // The outline is empty until the first successful UpdateAt.
  if (height <= 0 || outline_.size() < 2) return;
  const AnnoPixels pixels = ToLayerPixels(outline_.data(), outline_.data() + outline_.size(), height, layerOffset);
  const auto count = static_cast<UINT>(pixels.size());
  // What the device does not draw is missing from this picture only.
  for (const auto& [dx, dy] : kAnnoRimShifts)
    (void)tool->DrawPolyline(pixels.data(), count, kRim, 3.0f, TRUE, static_cast<float>(dx), static_cast<float>(dy));
  (void)tool->DrawPolyline(pixels.data(), count, kLine, 4.0f, TRUE, 0.0f, 0.0f);
}
