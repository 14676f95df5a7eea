/*
 * Finds the marker or in/out edge under a mouse position, using the same pixel mapping and row
 * geometry for both.
 */
#include "JovFilePlayer/timeline/seekbar/SeekBarHitTests.h"

#include <algorithm>
#include <cstdlib>

RECT MarkerIconRect(INT x, const MarkerIconSize& icon, const SeekBarGeometry& geometry) {
  const INT left = x - icon.width / 2;
  // The right and bottom sides are exclusive, and the icon spans the marker band's full height.
  return RECT{left, geometry.MarkerBandTop(), left + icon.width, geometry.Bottom()};
}

INT HitTestMarker(const std::vector<MarkerPosition>& sorted, const SeekBarView& view, INT clientWidth,
                  const SeekBarGeometry& geometry, const MarkerIconSize& icon, POINT point, RECT* iconRect) {
  if (view.length == 0 || clientWidth <= 0) return -1;
  if (point.y < geometry.MarkerBandTop() || point.y >= geometry.Bottom()) return -1;
  // Rounded up so that the search below starts early enough: 1000 frames on 300 pixels count as 4
  // per pixel.
  const INT64 framesPerPixel = (view.length + clientWidth - 1) / clientWidth;
  const INT64 from = FrameAtPixel(view, point.x) - icon.width * framesPerPixel;
  auto at =
      std::lower_bound(sorted.begin(), sorted.end(), MarkerPosition{static_cast<INT>(std::max<INT64>(from, -1)), 0});
  INT found = -1;
  INT nearest = 0;
  for (; at != sorted.end(); ++at) {
    const INT x = PixelOfFrame(view, at->first);
    const RECT rect = MarkerIconRect(x, icon, geometry);
    // The markers are sorted by frame, so once an icon starts right of the point all later ones do
    // too.
    if (rect.left > point.x) break;
    if (point.x >= rect.right) continue;
    const INT distance = std::abs(x - point.x);
    // A strict comparison: of two equally near markers the earlier one stays.
    if (found < 0 || distance < nearest) {
      found = at->first;
      nearest = distance;
      if (iconRect) *iconRect = rect;
    }
  }
  return found;
}

namespace {

struct GrabZone {
  INT left;
  INT right;  // exclusive
};

// A zone reaching past the bar's border is slid inwards by half its width, which keeps it fully
// grabbable: an in edge at 2 with half 4 gets 2 to 10 instead of -2 to 6.
GrabZone ZoneAround(INT x, INT half, INT areaWidth, bool inEdge) {
  GrabZone zone{x - half, x + half};
  if (inEdge && zone.left < 0) zone = {zone.left + half, zone.right + half};
  if (!inEdge && zone.right > areaWidth) zone = {zone.left - half, zone.right - half};
  return zone;
}

}  // namespace

InOutEdgeHit HitTestInOutEdge(const TrackRanges& tracks, const SeekBarView& view, const SeekBarGeometry& geometry,
                              float dpiX, POINT point) {
  InOutEdgeHit best;
  if (view.length == 0) return best;
  const INT half = static_cast<INT>(4 * dpiX);
  bool found = false;
  INT bestDistance = 0;
  for (INT track = 0; track < static_cast<INT>(tracks.size()); ++track) {
    const INT top = geometry.RowTop(track);
    if (point.y < top || point.y >= top + geometry.rowHeight) continue;
    for (const IN_OUT_W_IMAGE_INFO_PTR& range : tracks[static_cast<std::size_t>(track)]) {
      bool exact = false;
      for (const bool inEdge : {true, false}) {
        const INT frame = inEdge ? range->in : range->out;
        const INT x = PixelOfFrame(view, frame);
        const GrabZone zone = ZoneAround(x, half, view.width, inEdge);
        if (point.x < zone.left || point.x >= zone.right) continue;
        const INT distance = std::abs(point.x - x);
        // Settles ties by the pointer's side. Where one range ends and the next begins at pixel
        // 100, a pointer at 102 takes the in edge and one at 98 the out edge.
        const bool tieWon = distance == bestDistance && (inEdge ? point.x >= x : point.x <= x);
        if (!found || distance < bestDistance || tieWon) {
          best = InOutEdgeHit{frame, track, range};
          bestDistance = distance;
          found = true;
        }
        exact = exact || distance == 0;
      }
      // Nothing can be nearer than distance 0, so the track's remaining ranges are skipped.
      if (exact) break;
    }
  }
  return best;
}
