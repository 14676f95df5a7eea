#pragma once
// The bands of the seek bar from top to bottom: the ruler's header band, per
// track a row for its files and, when the waveform is shown under the rows,
// two waveform rows, then the marker band. Heights are the band pictures'
// heights at 96 DPI times the DPI scale, the rows scaled further by the
// height settings.

#include "platform/win/Types.h"

inline constexpr INT kHeaderBandPictureHeight = 27;
inline constexpr INT kTrackRowPictureHeight = 23;
inline constexpr INT kWaveformRowPictureHeight = 18;
inline constexpr INT kMarkerBandPictureHeight = 21;

struct SeekBarGeometryInput {
  float dpiY = 1.0f;
  INT trackCount = 0;
  INT timelineHeightType = 1;
  // Feature 17 on and waveformShowType 2: the waveform has rows of its own.
  bool waveformRows = false;
  INT waveformHeightType = 1;
};

struct SeekBarGeometry {
  INT headerHeight = 0;
  INT rowHeight = 0;       // R
  INT waveformHeight = 0;  // V, 0 without waveform rows
  INT markerBandHeight = 0;
  INT trackCount = 0;

  static SeekBarGeometry Of(const SeekBarGeometryInput& input);

  INT TrackAreaTop() const { return headerHeight; }
  // A track's row and its waveform rows take R + 2V.
  INT TrackPitch() const { return rowHeight + 2 * waveformHeight; }
  INT RowTop(INT track) const { return headerHeight + track * TrackPitch(); }
  INT MarkerBandTop() const { return headerHeight + trackCount * TrackPitch(); }
  INT Bottom() const { return MarkerBandTop() + markerBandHeight; }
  // The bands plus the horizontal scroll bar under them.
  INT RequiredHeight(INT scrollBarHeight) const { return Bottom() + scrollBarHeight; }
};

// A row height by a height setting: 0 six tenths, 1 as it is, 2 one and a
// half, 3 double, 4 triple; other values as 1.
INT ScaleRowHeight(INT height, INT heightType);
