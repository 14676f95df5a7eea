#include "JovFilePlayer/preview/annotation/CFillStroke.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int kMaskPenWidth = 8;
constexpr float kFlat = 1.0f / 8388608.0f;  // 2^-23

bool Inside(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

CFillStroke::CFillStroke(AnnoScale scale, int colourIndex, int semiTransparent, int autoErase)
    : CBaseAnnoObject(scale, colourIndex, 1, semiTransparent, autoErase) {
  penWidth_ = kMaskPenWidth;
}

void CFillStroke::BeginAt(const RECT& drawRect, POINT point) {
  if (HeightOf(drawRect) <= 0) return;
  anchor_ = Normalise(drawRect, point);
  MoveTo(drawRect, point);
}

void CFillStroke::MoveTo(const RECT& drawRect, POINT point) {
  if (HeightOf(drawRect) <= 0) return;
  corner_ = Normalise(drawRect, point);
  SetCorners(anchor_, corner_);
  RestartTimer();
}

void CFillStroke::SetCorners(AnnoPoint a, AnnoPoint b) {
  const float left = std::min(a.x, b.x);
  const float right = std::max(a.x, b.x);
  const float top = std::min(a.y, b.y);
  const float bottom = std::max(a.y, b.y);
  points_ = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
}

void CFillStroke::SetFromVideoRect(const RECT& drawRect, const RECT& videoArea, const RECT& maskRect, SIZE videoSize) {
  const float height = HeightOf(drawRect);
  if (height <= 0 || videoSize.cx <= 0 || videoSize.cy <= 0) return;
  const std::int64_t areaWidth = videoArea.right - videoArea.left;
  const std::int64_t areaHeight = videoArea.bottom - videoArea.top;
  auto place = [&](LONG x, LONG y) {
    const std::int64_t px = areaWidth * x / videoSize.cx;
    const std::int64_t py = areaHeight * y / videoSize.cy;
    return AnnoPoint{static_cast<float>(videoArea.left + px - drawRect.left) / height,
                     static_cast<float>(videoArea.top + py - drawRect.top) / height};
  };
  anchor_ = place(maskRect.left, maskRect.top);
  corner_ = place(maskRect.right, maskRect.bottom);
  SetCorners(anchor_, corner_);
}

BOOL CFillStroke::HitTest(const RECT& drawRect, POINT point) const {
  if (HeightOf(drawRect) <= 0 || points_.empty()) return FALSE;
  constexpr LONG kFar = std::numeric_limits<LONG>::max();
  RECT box{kFar, kFar, -kFar, -kFar};
  for (const AnnoPoint& stored : points_) {
    if (IsAnnoSeparator(stored)) continue;
    const POINT pixel = ToPixel(drawRect, stored);
    box = {std::min(box.left, pixel.x), std::min(box.top, pixel.y), std::max(box.right, pixel.x),
           std::max(box.bottom, pixel.y)};
  }
  return Inside(box, point) ? TRUE : FALSE;
}

void CFillStroke::EraseAt(const RECT& drawRect, POINT point, float radius, AnnoEraseCallback callback, void* context) {
  const float height = HeightOf(drawRect);
  if (height <= 0 || points_.size() < 3) return;
  const POINT first = ToPixel(drawRect, points_[0]);
  const POINT third = ToPixel(drawRect, points_[2]);
  const RECT spanned{std::min(first.x, third.x), std::min(first.y, third.y), std::max(first.x, third.x),
                     std::max(first.y, third.y)};
  const auto reach = static_cast<LONG>(radius * height);
  const POINT corners[4] = {{point.x - reach, point.y - reach},
                            {point.x + reach, point.y - reach},
                            {point.x + reach, point.y + reach},
                            {point.x - reach, point.y + reach}};
  if (std::none_of(std::begin(corners), std::end(corners), [&](POINT c) { return Inside(spanned, c); })) return;
  if (callback) callback(context, this);
  points_.clear();
}

BOOL CFillStroke::IsEmpty() const {
  if (points_.size() == 5)
    return std::fabs(points_[1].x - points_[0].x) <= kFlat || std::fabs(points_[2].y - points_[1].y) <= kFlat;
  return points_.empty();
}

int CFillStroke::Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode,
                      double opacity) {
  return DrawFilledShape(tool, drawRect, layerOffset, veilMode, opacity);
}
