#include "JovFilePlayer/preview/annotation/CDotStroke.h"

#include <cmath>
#include <numbers>

void CDotStroke::BeginAt(const RECT& drawRect, POINT point) {
  if (HeightOf(drawRect) <= 0) return;
  centre_ = Normalise(drawRect, point);
  RestartTimer();
}

void CDotStroke::MoveTo(const RECT& drawRect, POINT point) {
  if (HeightOf(drawRect) <= 0) return;
  centre_ = Normalise(drawRect, point);
  BuildCircle();
  RestartTimer();
}

void CDotStroke::BuildCircle() {
  const double radius = penWidth_ / 800.0;
  points_.clear();
  for (int i = 0; i < kCirclePoints - 1; ++i) {
    const double angle = i * 15.0 * std::numbers::pi / 180.0;
    points_.push_back({static_cast<float>(centre_.x + radius * std::cos(angle)),
                       static_cast<float>(centre_.y + radius * std::sin(angle))});
  }
  points_.push_back(points_.front());
}

void CDotStroke::MoveBy(const RECT& drawRect, POINT from, POINT to) {
  const float height = HeightOf(drawRect);
  if (height <= 0) return;
  centre_.x += static_cast<float>(to.x - from.x) / height;
  centre_.y += static_cast<float>(to.y - from.y) / height;
  CBaseAnnoObject::MoveBy(drawRect, from, to);
}

void CDotStroke::EraseAt(const RECT& drawRect, POINT point, float radius, AnnoEraseCallback callback, void* context) {
  const float height = HeightOf(drawRect);
  if (height <= 0) return;
  const auto reach = static_cast<LONG>(radius * height);
  for (const AnnoPoint& stored : points_) {
    const POINT pixel = ToPixel(drawRect, stored);
    if (pixel.x >= point.x - reach && pixel.x < point.x + reach && pixel.y >= point.y - reach &&
        pixel.y < point.y + reach) {
      if (callback) callback(context, this);
      points_.clear();
      return;
    }
  }
}

void CDotStroke::SetPenThickness(int kind) {
  CBaseAnnoObject::SetPenThickness(kind);
  if (!points_.empty()) BuildCircle();
}

int CDotStroke::Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode, double opacity) {
  return DrawFilledShape(tool, drawRect, layerOffset, veilMode, opacity);
}
