#include "JovFilePlayer/preview/annotation/CLineStroke.h"

#include <cmath>

void CLineStroke::BeginAt(const RECT& drawRect, POINT point) {
  if (HeightOf(drawRect) <= 0) return;
  start_ = Normalise(drawRect, point);
  MoveTo(drawRect, point);
}

void CLineStroke::MoveTo(const RECT& drawRect, POINT point) {
  const float height = HeightOf(drawRect);
  if (height <= 0) return;
  end_ = Normalise(drawRect, point);
  points_.clear();
  for (int k = 0; k < kLinePoints; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(kLinePoints - 1);
    points_.push_back({start_.x + (end_.x - start_.x) * t, start_.y + (end_.y - start_.y) * t});
  }
  if (arrow_) {
    const double theta = std::atan2((end_.y - start_.y) * height, (end_.x - start_.x) * height);
    const double t = (penWidth_ / 3) * 0.3;
    const double length = 40.0 + 40.0 * t;
    const double halfWidth = 20.0 + 20.0 * t;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // The rotation of (-length, side) by theta, over the height.
    auto wing = [&](double side) {
      return AnnoPoint{static_cast<float>(end_.x + (-length * c - side * s) / height),
                       static_cast<float>(end_.y + (-length * s + side * c) / height)};
    };
    points_.push_back(kAnnoSeparator);
    points_.push_back(wing(-halfWidth));
    points_.push_back(end_);
    points_.push_back(wing(halfWidth));
  }
  RestartTimer();
}

int CLineStroke::Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode,
                      double opacity) {
  if (veilMode) return 1;
  return DrawOutlineRuns(tool, drawRect, layerOffset, StrokeAlpha(opacity), selected_);
}
