/*
 * Keeps the points of one annotation object and works out how they are hit, moved, erased, faded
 * and drawn. Points are stored as fractions of the drawing area's height from its top-left corner
 * and turned into pixels for each use, so an object keeps its place and shape when the preview
 * changes size. Separators in the list split it into runs: EraseAt puts them in, Compact merges
 * neighbours, and DrawOutlineRuns draws run by run. The deadline set on construction and restarted
 * by a move drives both FadedAlpha and IsExpired.
 */
#include "JovFilePlayer/preview/annotation/CBaseAnnoObject.h"

#include <algorithm>
#include <cstdint>

#include "JovFilePlayer/preview/annotation/AnnoClock.h"
#include "JovFilePlayer/preview/annotation/AnnoDrawing.h"

namespace {

constexpr LONG kHitReach = 16;

bool Inside(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Which side of the line through a and b the point lies on: 1, -1, or 0 on it.
int SideOf(POINT a, POINT b, POINT point) {
  // The products are taken in 64 bits, since differences of 70000 by 70000 already give 4.9
  // billion, beyond 32 bits.
  const std::int64_t cross = std::int64_t(b.x - a.x) * (point.y - a.y) - std::int64_t(b.y - a.y) * (point.x - a.x);
  return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// Each segment's ends lie strictly on opposite sides of the other's line.
bool Crosses(POINT a, POINT b, POINT c, POINT d) {
  // A point on the other's line gives 0 and so no crossing. For (0,0)-(10,0) and (5,-5)-(5,5) the
  // sides are -1 and 1, then 1 and -1, so both products are -1 and the segments cross.
  return SideOf(a, b, c) * SideOf(a, b, d) < 0 && SideOf(c, d, a) * SideOf(c, d, b) < 0;
}

// Finds a segment that passes right through the square although both its ends lie outside. The % 4
// closes the outline from the last corner to the first.
bool CrossesEdge(POINT from, POINT to, const RECT& square) {
  const POINT corners[4] = {{square.left, square.top},
                            {square.right, square.top},
                            {square.right, square.bottom},
                            {square.left, square.bottom}};
  for (int i = 0; i < 4; ++i)
    if (Crosses(from, to, corners[i], corners[(i + 1) % 4])) return true;
  return false;
}

}  // namespace

CBaseAnnoObject::CBaseAnnoObject(AnnoScale scale, int colourIndex, int thicknessKind, int semiTransparent,
                                 int autoErase)
    : colour_(AnnoColourOf(colourIndex)),
      penWidth_(AnnoPenWidthOf(thicknessKind, scale.x)),
      semiTransparent_(semiTransparent),
      autoErase_(autoErase),
      deadline_(AnnoTimeNow() + kLifeMs),
      scale_(scale) {}

// x is divided by the height too, which keeps the proportions. At height 500 the point (250, 100)
// from the corner is stored as (0.5, 0.2), and at height 1000 it comes back as (500, 200). The
// height must be above zero.
AnnoPoint CBaseAnnoObject::Normalise(const RECT& drawRect, POINT point) {
  const float height = HeightOf(drawRect);
  return {static_cast<float>(point.x - drawRect.left) / height, static_cast<float>(point.y - drawRect.top) / height};
}

POINT CBaseAnnoObject::ToPixel(const RECT& drawRect, AnnoPoint point) {
  const float height = HeightOf(drawRect);
  return {static_cast<LONG>(static_cast<float>(drawRect.left) + point.x * height),
          static_cast<LONG>(static_cast<float>(drawRect.top) + point.y * height)};
}

BOOL CBaseAnnoObject::HitTest(const RECT& drawRect, POINT point) const {
  if (HeightOf(drawRect) <= 0) return FALSE;
  // The reach is in pixels whatever the preview's size, and only stored points count, not the
  // lines between them. A click at 100 takes points from 84 up to 115 on each axis.
  const RECT reach{point.x - kHitReach, point.y - kHitReach, point.x + kHitReach, point.y + kHitReach};
  for (const AnnoPoint& stored : points_)
    if (!IsAnnoSeparator(stored) && Inside(reach, ToPixel(drawRect, stored))) return TRUE;
  return FALSE;
}

void CBaseAnnoObject::MoveBy(const RECT& drawRect, POINT from, POINT to) {
  const float height = HeightOf(drawRect);
  if (height <= 0) return;
  const float dx = static_cast<float>(to.x - from.x) / height;
  const float dy = static_cast<float>(to.y - from.y) / height;
  for (AnnoPoint& stored : points_) {
    if (IsAnnoSeparator(stored)) continue;
    stored.x += dx;
    stored.y += dy;
  }
  // A moved object gets its full lifetime again, so it does not fade while it is being dragged.
  RestartTimer();
}

void CBaseAnnoObject::EraseAt(const RECT& drawRect, POINT point, float radius, AnnoEraseCallback callback,
                              void* context) {
  const float height = HeightOf(drawRect);
  if (height <= 0 || points_.empty()) return;
  // The radius is a fraction of the height like the points: 0.02 at height 500 reaches 10 pixels
  // to each side.
  const auto reach = static_cast<LONG>(radius * height);
  const RECT square{point.x - reach, point.y - reach, point.x + reach, point.y + reach};
  AnnoPoints kept;
  kept.reserve(points_.size());
  for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
    const AnnoPoint& stored = points_[i];
    if (IsAnnoSeparator(stored)) {
      kept.push_back(stored);
      continue;
    }
    const POINT here = ToPixel(drawRect, stored);
    const AnnoPoint& next = points_[i + 1];
    const bool cut =
        Inside(square, here) || (!IsAnnoSeparator(next) && CrossesEdge(here, ToPixel(drawRect, next), square));
    // A cut point becomes a separator instead of being taken out; otherwise its neighbours would
    // be joined by a line across the gap.
    kept.push_back(cut ? kAnnoSeparator : stored);
  }
  kept.push_back(points_.back());
  if (kept == points_) return;
  // Called before points_ is replaced, so the callback still sees the object as it was before this
  // erasure.
  if (callback) callback(context, this);
  points_ = std::move(kept);
}

void CBaseAnnoObject::Compact() {
  AnnoPoints compacted;
  compacted.reserve(points_.size());
  for (const AnnoPoint& stored : points_) {
    // Only the first of neighbouring separators stays, so P S S Q becomes P S Q. A single entry
    // left over is cleared below, since a run needs two points to be drawn.
    if (IsAnnoSeparator(stored) && !compacted.empty() && IsAnnoSeparator(compacted.back())) continue;
    compacted.push_back(stored);
  }
  if (compacted.size() == 1) compacted.clear();
  points_ = std::move(compacted);
}

void CBaseAnnoObject::RestartTimer() { deadline_ = AnnoTimeNow() + kLifeMs; }

BOOL CBaseAnnoObject::IsExpired() const {
  // The difference is read as signed 32 bits, so time before the deadline is negative and a wrap
  // of the clock does no harm: deadline 0xFFFFFFF0 and now 0x10 give 32.
  return autoErase_ && static_cast<std::int32_t>(AnnoTimeNow() - deadline_) > static_cast<std::int32_t>(kFadeMs);
}

int CBaseAnnoObject::FadedAlpha(double opacity) const {
  const int base = static_cast<int>(opacity * 192.0);
  if (!autoErase_) return base;
  const auto past = static_cast<std::int32_t>(AnnoTimeNow() - deadline_);
  if (past <= 0) return base;
  const int faded = std::min(past, static_cast<std::int32_t>(kFadeMs));
  // Full opacity starts at 192 and falls in a straight line to 0: halfway through the fade it is
  // 96. Multiplying before dividing keeps the integer steps fine.
  return (static_cast<int>(kFadeMs) - faded) * base / static_cast<int>(kFadeMs);
}

int CBaseAnnoObject::StrokeAlpha(double opacity) const {
  const int alpha = FadedAlpha(opacity);
  return semiTransparent_ ? alpha * 50 / 100 : alpha;
}

int CBaseAnnoObject::DrawOutlineRuns(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, int alpha,
                                     BOOL dashed) const {
  const float height = HeightOf(drawRect);
  if (height <= 0) return 1;
  const DWORD colour = colour_ | static_cast<DWORD>(alpha) << 24;
  int result = 1;
  std::size_t runStart = 0;
  // i runs one past the end, so the last run is closed as if a separator followed it. P P S P S P
  // P draws two runs and skips the lone point; the result is 0 once any run was drawn, else 1.
  for (std::size_t i = 0; i <= points_.size(); ++i) {
    if (i < points_.size() && !IsAnnoSeparator(points_[i])) continue;
    if (i - runStart >= 2) {
      DrawThickPolyline(tool, ToLayerPixels(points_.data() + runStart, points_.data() + i, height, layerOffset), colour,
                        penWidth_, dashed);
      result = 0;
    }
    runStart = i + 1;
  }
  return result;
}

int CBaseAnnoObject::DrawFilledShape(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode,
                                     double opacity) const {
  const float height = HeightOf(drawRect);
  if (veilMode || height <= 0 || points_.empty()) return 1;
  // A selected shape shows as its outline instead of the filled area.
  if (selected_) return DrawOutlineRuns(tool, drawRect, layerOffset, StrokeAlpha(opacity), FALSE);
  int alpha = FadedAlpha(opacity);
  if (semiTransparent_) {
    alpha = alpha * 50 / 100;
    // Halving can leave a barely visible rest, which is dropped: 7 becomes 3 and then 0, while 8
    // becomes 4 and stays.
    if (alpha < 4) alpha = 0;
  }
  AnnoPixels pixels;
  pixels.reserve(points_.size());
  // Separators are passed over, so all remaining points form one polygon. Subtracting the offset
  // turns preview pixels into layer pixels: x 0.5 at height 500 with an offset of 20 gives 230.
  for (const AnnoPoint& stored : points_)
    if (!IsAnnoSeparator(stored))
      pixels.push_back({stored.x * height - static_cast<float>(layerOffset.left),
                        stored.y * height - static_cast<float>(layerOffset.top)});
  FillSoftPolygon(tool, pixels, colour_, alpha);
  return 0;
}

bool CBaseAnnoObject::HasSeparator() const { return std::any_of(points_.begin(), points_.end(), IsAnnoSeparator); }
