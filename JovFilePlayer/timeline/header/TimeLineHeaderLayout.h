#pragma once
// The arithmetic of the timeline header and its hover pop-up, apart from
// the windows: the zoom divisors of a content, the label rows beside the
// seek bar's track rows, the near-end step at opening and the pop-up's
// sizes. Pixel constants are given at 96 DPI and multiplied by the scale.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

#include "platform/win/Types.h"

// Divisors of the total frame count, one a zoom slider position: 1, 2, 4,
// ... up to the first whose view is shorter than eight seconds of frames.
// Empty for a content without frames; {1} when the rate has a term that is
// not positive, since no view length can then be measured in seconds.
std::vector<INT> MakeZoomDivisors(INT totalFrames, INT rateNumerator, INT rateDenominator);

// The slider position one zoom step (a signed wheel count) away, kept in
// the range of count positions.
INT ZoomStepPosition(INT position, INT step, INT count);

// The zoom slider's place in a header of that size.
QRect ZoomSliderRect(QSize header, float scaleX, float scaleY);

// A track row of the seek bar (base: its row image's height times the DPI
// scale, truncated) at a timeline height type 0 to 4; other types count as 1.
INT ScaledTrackRowHeight(INT base, INT heightType);

// The label rows: one a track, from the bottom of the seek bar's header band.
struct HeaderRows {
  INT firstTop = 0;
  INT rowHeight = 0;
  INT labelWidth = 0;
  INT count = 0;

  // The row under the point, or none.
  std::optional<INT> RowAt(QPoint point) const;
  QRect RowRect(INT row) const;
};

HeaderRows MakeHeaderRows(INT headerBandHeight, INT trackRowBase, INT heightType, INT waveformRowHeight,
                          INT labelImageWidth, float scaleX, INT trackCount);

// The frames the near-end step leaves before the end.
INT NearEndFrames(INT seconds, INT rateNumerator, INT rateDenominator);

// The hover picture's size for timelineThumbnailType: 1 small, 3 large, any
// other value medium; both sides times the DPI x scale.
QSize HoverThumbnailSize(INT thumbnailType, float scaleX);

// The hover pop-up's frame around a picture and a text line of textHeight,
// above the screen point (x, y); frame is the window's non-client size.
QRect HoverWindowRect(QPoint anchor, QSize picture, QSize frame, INT textHeight, float scaleX, float scaleY);
