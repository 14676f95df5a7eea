/*
 * Computes the band heights from picture heights, the DPI scale and the height settings; the
 * positions in the header follow from them.
 */
#include "JovFilePlayer/timeline/seekbar/SeekBarGeometry.h"

namespace {

// Truncates: 23 at a scale of 1.25 is 28.75 and gives 28.
INT Scaled(INT pictureHeight, float dpi) { return static_cast<INT>(static_cast<float>(pictureHeight) * dpi); }

}  // namespace

INT ScaleRowHeight(INT height, INT heightType) {
  switch (heightType) {
    case 0:
      // Multiplied before dividing, as 6 / 10 alone would be 0; 23 gives 13.
      return height * 6 / 10;
    case 2:
      return height * 3 / 2;
    case 3:
      return height * 2;
    case 4:
      return height * 3;
    default:
      return height;
  }
}

SeekBarGeometry SeekBarGeometry::Of(const SeekBarGeometryInput& input) {
  SeekBarGeometry geometry;
  geometry.headerHeight = Scaled(kHeaderBandPictureHeight, input.dpiY);
  geometry.rowHeight = ScaleRowHeight(Scaled(kTrackRowPictureHeight, input.dpiY), input.timelineHeightType);
  geometry.waveformHeight =
      input.waveformRows ? ScaleRowHeight(Scaled(kWaveformRowPictureHeight, input.dpiY), input.waveformHeightType) : 0;
  geometry.markerBandHeight = Scaled(kMarkerBandPictureHeight, input.dpiY);
  geometry.trackCount = input.trackCount;
  return geometry;
}
