/*
 * Plain arithmetic that keeps no state between calls. MakeHeaderRows fixes the row geometry once,
 * and the HeaderRows it returns answers both hit tests and row rectangles from the same numbers,
 * so the two agree. The other functions turn rates, settings and DPI scales into slider positions,
 * frames or pixels.
 */
#include "JovFilePlayer/timeline/header/TimeLineHeaderLayout.h"

#include <algorithm>

std::vector<INT> MakeZoomDivisors(INT totalFrames, INT rateNumerator, INT rateDenominator) {
  if (totalFrames <= 0) return {};
  if (rateNumerator <= 0 || rateDenominator <= 0) return {1};
  // Rounded up: 30000/1001 gives 31000 / 1001 = 30.
  const INT64 fps = (INT64{rateNumerator} + rateDenominator - 1) / rateDenominator;
  std::vector<INT> divisors{1};
  INT64 divisor = 1;
  // The test follows the push, so the list has at least 1 and 2. With 1000 frames at 25 fps the
  // limit is 200: 500 and 250 go on, 125 stops, giving 1, 2, 4, 8.
  do {
    divisor *= 2;
    divisors.push_back(static_cast<INT>(divisor));
  } while (totalFrames / divisor >= 8 * fps);
  return divisors;
}

INT ZoomStepPosition(INT position, INT step, INT count) {
  // Moves one position whatever the size of the step; 0 counts as forward.
  const INT next = step < 0 ? position - 1 : position + 1;
  return std::clamp(next, 0, std::max(count - 1, 0));
}

QRect ZoomSliderRect(QSize header, float scaleX, float scaleY) {
  return {static_cast<int>(4 * scaleX), header.height() - static_cast<int>(21 * scaleY),
          header.width() - static_cast<int>(8 * scaleX), static_cast<int>(20 * scaleY)};
}

INT ScaledTrackRowHeight(INT base, INT heightType) {
  switch (heightType) {
    case 0:
      return base * 6 / 10;
    case 2:
      return base * 3 / 2;
    case 3:
      return base * 2;
    case 4:
      return base * 3;
    default:
      return base;
  }
}

std::optional<INT> HeaderRows::RowAt(QPoint point) const {
  // Tested before the division: a height of 0 would divide by zero, and a point just above
  // firstTop would truncate to row 0.
  if (rowHeight <= 0 || point.x() < 0 || point.x() >= labelWidth || point.y() < firstTop) return std::nullopt;
  const INT row = (point.y() - firstTop) / rowHeight;
  if (row >= count) return std::nullopt;
  return row;
}

QRect HeaderRows::RowRect(INT row) const { return {0, firstTop + row * rowHeight, labelWidth, rowHeight}; }

HeaderRows MakeHeaderRows(INT headerBandHeight, INT trackRowBase, INT heightType, INT waveformRowHeight,
                          INT labelImageWidth, float scaleX, INT trackCount) {
  HeaderRows rows;
  rows.firstTop = headerBandHeight;
  rows.rowHeight = ScaledTrackRowHeight(trackRowBase, heightType) + 2 * waveformRowHeight;
  rows.labelWidth = static_cast<INT>(static_cast<float>(labelImageWidth / 2) * scaleX);
  rows.count = std::max(trackCount, 0);
  return rows;
}

INT NearEndFrames(INT seconds, INT rateNumerator, INT rateDenominator) {
  if (rateDenominator <= 0) return 0;
  // Multiplied in 64 bits, then truncated: 10 seconds at 30000/1001 give 299 frames.
  return static_cast<INT>(INT64{seconds} * rateNumerator / rateDenominator);
}

QSize HoverThumbnailSize(INT thumbnailType, float scaleX) {
  const QSize base = thumbnailType == 1 ? QSize(96, 54) : thumbnailType == 3 ? QSize(320, 180) : QSize(192, 108);
  return {static_cast<int>(static_cast<float>(base.width()) * scaleX),
          static_cast<int>(static_cast<float>(base.height()) * scaleX)};
}

QRect HoverWindowRect(QPoint anchor, QSize picture, QSize frame, INT textHeight, float scaleX, float scaleY) {
  const int width = picture.width() + (frame.width() & ~1) + static_cast<int>(8 * scaleX);
  const int height = picture.height() + (frame.height() & ~1) + textHeight + static_cast<int>(12 * scaleY);
  // Centred on the anchor, with the lower edge a scaled 4 pixels above it.
  return {anchor.x() - width / 2, anchor.y() - static_cast<int>(4 * scaleY) - height, width, height};
}
