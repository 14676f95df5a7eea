#pragma once
// What lies under a point of the seek bar: a marker's icon in the marker
// band, or the grab zone of an IN or OUT edge in a track row.

#include <vector>

#include "JovFilePlayer/services/marks/InOutRange.h"
#include "JovFilePlayer/timeline/seekbar/SeekBarGeometry.h"
#include "JovFilePlayer/timeline/seekbar/SeekBarMapping.h"
#include "JovMarkerManager.h"
#include "platform/win/Records.h"

// A marker's icon: a quarter of the 160 x 40 sprite at half size, centred on
// the marker's pixel, over the marker band's height.
struct MarkerIconSize {
  INT width;
  INT height;
  static MarkerIconSize Of(float dpiX, float dpiY) {
    return {static_cast<INT>(20 * dpiX), static_cast<INT>(20 * dpiY)};
  }
};
RECT MarkerIconRect(INT x, const MarkerIconSize& icon, const SeekBarGeometry& geometry);

// The frame of the marker whose icon covers x nearest to its centre, with
// its icon rectangle; -1 when none does, the point is outside the marker
// band, the view is empty or the bar has no client width.
INT HitTestMarker(const std::vector<MarkerPosition>& sorted, const SeekBarView& view, INT clientWidth,
                  const SeekBarGeometry& geometry, const MarkerIconSize& icon, POINT point, RECT* iconRect);

struct InOutEdgeHit {
  INT frame = -1;
  INT track = -1;
  IN_OUT_W_IMAGE_INFO_PTR range;
};

// The ranges of each track in ascending IN order.
using TrackRanges = std::vector<std::vector<IN_OUT_W_IMAGE_INFO_PTR>>;

// The IN or OUT edge whose grab zone (4 x DPI pixels each side of the edge,
// moved inside the track area at its ends) holds the point nearest to the
// edge; on a tie the IN edge wins at or right of it, the OUT edge at or left
// of it. frame -1 when no zone holds the point or the view is empty.
InOutEdgeHit HitTestInOutEdge(const TrackRanges& tracks, const SeekBarView& view, const SeekBarGeometry& geometry,
                              float dpiX, POINT point);
