#include "JovFilePlayer/preview/annotation/CRectStroke.h"

#include <cmath>

#include "JovFilePlayer/preview/annotation/AnnoDrawing.h"
#include "JovFilePlayer/preview/annotation/Superellipse.h"

void CRectStroke::BeginAt(const RECT& drawRect, POINT point) {
  if (HeightOf(drawRect) <= 0) return;
  start_ = Normalise(drawRect, point);
  MoveTo(drawRect, point);
}

void CRectStroke::MoveTo(const RECT& drawRect, POINT point) {
  if (HeightOf(drawRect) <= 0) return;
  end_ = Normalise(drawRect, point);
  const AnnoPoint centre{(start_.x + end_.x) / 2, (start_.y + end_.y) / 2};
  points_ = SuperellipseOutline(centre, std::fabs(start_.x - centre.x), std::fabs(start_.y - centre.y),
                                ellipse_ ? 2.0 : 30.0);
  RestartTimer();
}

int CRectStroke::Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode,
                      double opacity) {
  const float height = HeightOf(drawRect);
  if (height <= 0 || points_.empty()) return 1;
  const int alpha = StrokeAlpha(opacity);
  if (!veilMode) return DrawOutlineRuns(tool, drawRect, layerOffset, alpha, selected_);
  // The hole stays open while the outline fades; it closes when the
  // rectangle is removed.
  if (HasSeparator()) return 1;
  FillSoftPolygon(tool, ToLayerPixels(points_.data(), points_.data() + points_.size(), height, layerOffset), colour_,
                  0);
  return 0;
}
