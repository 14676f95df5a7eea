#include "JovFilePlayer/preview/annotation/CFreeStroke.h"

#include <cmath>

namespace {

constexpr float kStepPixels = 16.0f;

float DistanceOf(const AnnoPoint& a, const AnnoPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

void CFreeStroke::BeginAt(const RECT& drawRect, POINT point) {
  if (HeightOf(drawRect) <= 0) return;
  points_.push_back(Normalise(drawRect, point));
  RestartTimer();
}

void CFreeStroke::MoveTo(const RECT& drawRect, POINT point) {
  const float height = HeightOf(drawRect);
  if (height <= 0) return;
  const AnnoPoint here = Normalise(drawRect, point);
  if (points_.empty() || DistanceOf(points_.back(), here) * height >= kStepPixels) points_.push_back(here);
  RestartTimer();
}

void CFreeStroke::EndAt(const RECT& drawRect, POINT point) {
  const float height = HeightOf(drawRect);
  if (height <= 0) return;
  points_.push_back(Normalise(drawRect, point));
  Resample(height);
  RestartTimer();
}

void CFreeStroke::Resample(float height) {
  AnnoPoints kept{points_.front()};
  for (std::size_t i = 1; i + 1 < points_.size(); ++i) {
    const AnnoPoint& here = points_[i];
    const AnnoPoint last = kept.back();
    const float distance = DistanceOf(last, here) * height;
    if (distance < kStepPixels) continue;
    if (distance >= 2 * kStepPixels) {
      const int count = static_cast<int>(distance * 0.0625f);
      for (int k = 1; k < count; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(count);
        kept.push_back({last.x + (here.x - last.x) * t, last.y + (here.y - last.y) * t});
      }
    }
    kept.push_back(here);
  }
  if (points_.size() >= 2 && DistanceOf(kept.back(), points_.back()) * height > 0) kept.push_back(points_.back());
  if (kept.size() < 2) kept.clear();
  points_ = std::move(kept);
}

int CFreeStroke::Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode,
                      double opacity) {
  if (veilMode) return 1;
  return DrawOutlineRuns(tool, drawRect, layerOffset, StrokeAlpha(opacity), selected_);
}
